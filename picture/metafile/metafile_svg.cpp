// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/metafile_svg.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/svg.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "picture/metafile/emf_for_converter.h"
#include "picture/metafile/emf_text_mask.h"
#include "picture/metafile/metafile_check.h"
#include "picture/metafile/self_contained_svg.h"
#include "picture/picture_error.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Metafiles are device-independent; 96 dots per inch is the usual screen resolution.
constexpr double kDotsPerInch = 96.0;

[[noreturn]] void Fail(const char* kind, const QString& path, const QString& why) {
    throw PictureError(
        QStringLiteral("Cannot read %1 picture '%2': %3").arg(QLatin1String(kind), path, why));
}

QString WmfErrorText(wmf_error_t error) {
    switch (error) {
        case wmf_E_InsMem:
            return QStringLiteral("not enough memory");
        case wmf_E_BadFile:
        case wmf_E_BadFormat:
            return QStringLiteral("the file is damaged");
        case wmf_E_EOF:
            return QStringLiteral("the file is truncated");
        default:
            return QStringLiteral("libwmf cannot convert it (error %1)").arg(error);
    }
}

struct WmfApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

// libwmf's SVG device writes a text record's characters between the tags as they are. The
// text is a string of single-byte characters (taken as Latin-1); it reaches that device as
// UTF-8 with markup written as character references, and without the control characters XML
// does not allow.
using DrawText = void (*)(wmfAPI*, wmfDrawText_t*);
std::atomic<DrawText> g_svgDrawText{nullptr};  // libwmf's own, the same for every API object

std::string EscapedText(const char* text) {
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        switch (byte) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '\t':
            case '\n':
            case '\r':
                escaped += static_cast<char>(byte);
                break;
            default:
                if (byte < 0x20) {
                    escaped += ' ';
                } else if (byte < 0x80) {
                    escaped += static_cast<char>(byte);
                } else {
                    escaped += static_cast<char>(0xC0 | byte >> 6);
                    escaped += static_cast<char>(0x80 | (byte & 0x3F));
                }
        }
    }
    return escaped;
}

void DrawEscapedText(wmfAPI* api, wmfDrawText_t* text) {
    std::string escaped = EscapedText(text->str);
    char* const original = text->str;
    text->str = escaped.data();
    g_svgDrawText.load()(api, text);
    text->str = original;
}

void UseEscapedText(wmfAPI* api) {
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    if (functions->draw_text != DrawEscapedText) {
        g_svgDrawText.store(functions->draw_text);
        functions->draw_text = DrawEscapedText;
    }
}

// The SVG as Qt's renderer may see it.
QByteArray ForRenderer(const QByteArray& svg, const char* kind, const QString& path) {
    QByteArray safe = SelfContainedSvg(svg);
    if (safe.isEmpty()) Fail(kind, path, QStringLiteral("the drawing cannot be converted"));
    return safe;
}

}  // namespace

MetafileSvg WmfToSvg(const QByteArray& data, const QString& path) {
    CheckWmfStructure(data, path);

    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // No reports on stderr; small glitches in otherwise readable files are passed over.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* rawApi = nullptr;
    const wmf_error_t created = wmf_api_create(&rawApi, flags, &options);
    const std::unique_ptr<wmfAPI, WmfApiDeleter> api(rawApi);
    if (created != wmf_E_None || api == nullptr) Fail("WMF", path, WmfErrorText(created));
    UseEscapedText(api.get());

    // libwmf reads from the buffer but takes it as non-const; this copy is its own.
    QByteArray bytes = data;
    wmf_error_t error = wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(bytes.data()),
                                     static_cast<long>(bytes.size()));
    wmfD_Rect box{};
    if (error == wmf_E_None) error = wmf_scan(api.get(), 0, &box);
    if (error != wmf_E_None) Fail("WMF", path, WmfErrorText(error));

    unsigned int width = 0;
    unsigned int height = 0;
    wmf_display_size(api.get(), &width, &height, kDotsPerInch, kDotsPerInch);
    CheckMetafilePageSize(width, height, path);

    wmf_svg_t* svg = WMF_SVG_GetData(api.get());
    svg->out = wmf_stream_create(api.get(), nullptr);  // into memory
    svg->bbox = box;
    svg->width = width;
    svg->height = height;
    // Pictures go into the SVG itself; without this flag libwmf writes them to files.
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    error = wmf_play(api.get(), 0, &box);

    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api.get(), svg->out, &text, &length);
    // The memory stream's buffer stays in libwmf's pool and goes with the API object.
    const QByteArray svgText(text, static_cast<qsizetype>(length));
    if (error != wmf_E_None) Fail("WMF", path, WmfErrorText(error));
    return {ForRenderer(svgText, "WMF", path),
            QSize(static_cast<int>(width), static_cast<int>(height))};
}

MetafileSvg EmfToSvg(const QByteArray& data, const QString& path) {
    const QSize size = CheckEmfStructure(data, path);

    char svgNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = svgNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();

    QByteArray bytes = EmfForConverter(data, path);
    char* text = nullptr;
    std::size_t length = 0;
    const int converted =
        emf2svg(bytes.data(), static_cast<std::size_t>(bytes.size()), &text, &length, &options);
    const QByteArray svgText(text, static_cast<qsizetype>(text != nullptr ? length : 0));
    std::free(text);
    if (converted == 0 || svgText.isEmpty()) {
        Fail("EMF", path, QStringLiteral("libemf2svg cannot convert it"));
    }
    return {ForRenderer(UnmaskedMarkup(svgText), "EMF", path), size};
}

}  // namespace lumvault
