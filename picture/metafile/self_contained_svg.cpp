// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/self_contained_svg.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace lumvault {
namespace {

bool IsHref(QStringView qualifiedName) {
    return qualifiedName == u"href" || qualifiedName.endsWith(u":href");
}

// An inline picture: the only kind of image that needs no file.
bool IsInlinePicture(QStringView value) {
    return value.trimmed().startsWith(u"data:image/", Qt::CaseInsensitive);
}

bool IsInternal(QStringView value) {
    return value.trimmed().startsWith(u'#');
}

// Every url( in the value names an element of the document ("url(#id)", quoted or not).
bool UrlsAreInternal(QStringView value) {
    qsizetype at = 0;
    while ((at = value.indexOf(u"url(", at, Qt::CaseInsensitive)) >= 0) {
        at += 4;
        QStringView rest = value.mid(at).trimmed();
        if (rest.startsWith(u'"') || rest.startsWith(u'\'')) rest = rest.mid(1);
        if (!rest.startsWith(u'#')) return false;
    }
    return true;
}

bool AttributeIsSafe(QStringView element, const QXmlStreamAttribute& attribute) {
    const QStringView value = attribute.value();
    if (IsHref(attribute.qualifiedName())) {
        return IsInternal(value) || (element == u"image" && IsInlinePicture(value));
    }
    return UrlsAreInternal(value);
}

// Elements that would fetch something, whatever their attributes: an image needs a picture of
// its own, and a style sheet may import others.
bool ElementIsSafe(QStringView element, const QXmlStreamAttributes& attributes) {
    if (element == u"style") return false;
    if (element != u"image") return true;
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (IsHref(attribute.qualifiedName()) && IsInlinePicture(attribute.value())) return true;
    }
    return false;
}

}  // namespace

QByteArray SelfContainedSvg(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    // Prefixes stay as written; the checks above look at qualified names.
    reader.setNamespaceProcessing(false);
    QByteArray result;
    result.reserve(svg.size());
    QXmlStreamWriter writer(&result);
    writer.writeStartDocument();
    int skippedDepth = 0;  // inside a dropped element: how deep
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QStringView name = reader.qualifiedName();
                if (skippedDepth > 0 || !ElementIsSafe(name, reader.attributes())) {
                    ++skippedDepth;
                    break;
                }
                writer.writeStartElement(name.toString());
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    if (AttributeIsSafe(name, attribute)) {
                        writer.writeAttribute(attribute.qualifiedName().toString(),
                                              attribute.value().toString());
                    }
                }
                // Declarations are attributes to the writer, as the names are left unprocessed.
                for (const QXmlStreamNamespaceDeclaration& declaration :
                     reader.namespaceDeclarations()) {
                    const QString prefix = declaration.prefix().toString();
                    writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                           : QStringLiteral("xmlns:") + prefix,
                                          declaration.namespaceUri().toString());
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (skippedDepth > 0) {
                    --skippedDepth;
                } else {
                    writer.writeEndElement();
                }
                break;
            case QXmlStreamReader::Characters:
                if (skippedDepth == 0) writer.writeCharacters(reader.text().toString());
                break;
            default:
                break;  // document type, entity references, comments, processing instructions
        }
    }
    if (reader.hasError()) return {};
    writer.writeEndDocument();
    return result;
}

}  // namespace lumvault
