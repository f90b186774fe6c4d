"""The markdown table: one column per payload size and program, one row per figure."""
import math


def _number(value, digits):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if isinstance(value, float) and math.isinf(value):
        return "inf"
    if isinstance(value, int) or digits == 0:
        return f"{round(value):,}".replace(",", " ")
    return f"{value:.{digits}f}"


def _percent(part, whole):
    return None if part is None or not whole else 100 * part / whole


# (row label, how to get the cell from one column's figures). A column's figures: the dict that
# jpeg_carrier.measure returns.
ROWS = [
    ("file hidden, bytes", lambda f: _number(f["bytes"], 0)),
    ("hide, wall s (median)", lambda f: _number(f["hide"].wall, 2)),
    ("hide, processor s", lambda f: _number(f["hide"].cpu, 2)),
    ("hide, peak MiB", lambda f: _number(f["hide"].peak_mib, 0)),
    ("reveal, wall s (median)", lambda f: _number(f["reveal"].wall, 2)),
    ("reveal, processor s", lambda f: _number(f["reveal"].cpu, 2)),
    ("reveal, peak MiB", lambda f: _number(f["reveal"].peak_mib, 0)),
    ("revealed file equal", lambda f: "yes" if f["equal"] else "**no**"),
    ("output size, % of the cover", lambda f: _number(f["size_percent"], 2)),
    ("PSNR of decoded pixels, dB", lambda f: _number(f["psnr"], 2)),
    ("same dimensions / quant tables / sampling / form",
     lambda f: " / ".join(str(f["diff"].get(k, "-")).split(" ")[0] for k in (
         "same dimensions", "same quant tables", "same sampling", "same form"))),
    ("coefficients changed", lambda f: _number(f["diff"].get("changed coefficients"), 0)),
    ("  of them DC", lambda f: _number(f["diff"].get("changed DC coefficients"), 0)),
    ("  by more than 1", lambda f: _number(f["diff"].get("changed by more than 1"), 0)),
    ("  zeros made non-zero", lambda f: _number(f["diff"].get("zeros made non-zero"), 0)),
    ("  non-zeros made zero", lambda f: _number(f["diff"].get("non-zeros made zero"), 0)),
    ("changed, % of the cover's non-zero AC", lambda f: _number(_percent(
        f["diff"].get("changed coefficients"),
        f["diff"].get("non-zero AC coefficients of the cover")), 2)),
    ("fewest binary changes, n = non-zero AC", lambda f: _number(f["bound_nonzero"], 0)),
    ("fewest binary changes, n = all AC", lambda f: _number(f["bound_all"], 0)),
    ("changes at the UERD cost bound",
     lambda f: _number(f["diff"].get("changes at the cost bound"), 0)),
    ("UERD cost: at the bound / of the changes made", lambda f: "%s / %s" % (
        f["diff"].get("cost at the bound", "-"), f["diff"].get("cost of the changes made", "-"))),
    ("bits of the file per change", lambda f: _number(
        None if not f["diff"].get("changed coefficients") else
        8 * f["bytes"] / f["diff"]["changed coefficients"], 2)),
]


def table(columns):
    """columns: (heading, figures) in order."""
    lines = ["| | " + " | ".join(heading for heading, _ in columns) + " |",
             "|---|" + "---:|" * len(columns)]
    for label, cell in ROWS:
        lines.append(f"| {label} | " + " | ".join(cell(f) for _, f in columns) + " |")
    return "\n".join(lines)
