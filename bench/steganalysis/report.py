"""Area under the ROC curve, clean against stego, and the markdown table of them."""
import numpy as np


def auc(clean, stego):
    """The probability that a stego picture scores above a clean one, ties counting half
    (the Mann-Whitney statistic)."""
    clean = np.asarray(clean, dtype=float)
    stego = np.asarray(stego, dtype=float)
    above = (stego[:, None] > clean[None, :]).sum()
    ties = (stego[:, None] == clean[None, :]).sum()
    return (above + 0.5 * ties) / (len(clean) * len(stego))


def folded(value):
    """max(AUC, 1 - AUC), and whether it was folded: a detector that ranks the wrong way round
    still tells the two apart, though not in the direction its paper predicts."""
    return (1 - value, True) if value < 0.5 else (value, False)


def table(rows, detectors):
    """rows: (container, rate, {detector: auc}). Folded values are marked with a star."""
    lines = ["| container | rate | " + " | ".join(detectors) + " |",
             "| --- | ---: | " + " | ".join("---:" for _ in detectors) + " |"]
    for container, rate, aucs in rows:
        cells = []
        for name in detectors:
            value, flipped = folded(aucs[name])
            cells.append(f"{value:.3f}{'*' if flipped else ''}")
        lines.append(f"| {container} | {rate} % | " + " | ".join(cells) + " |")
    return "\n".join(lines)
