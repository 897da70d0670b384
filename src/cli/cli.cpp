#include "cli.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <cmath>

#include "main_painter.h"
#include "render.h"
#include "svg_export.h"
#include "vtn_file.h"

namespace vtn::cli {

namespace {

const char* kUsageText = R"(Usage: vectrine-cli COMMAND FILE.vtn [OPTIONS]

Regenerates what the Vectrine editor shows for a project file, without a window.

Commands:
  code FILE.vtn      Print the CustomPainter class (KTZCustomPainter) of the drawing.
  widget FILE.vtn    Print the CustomPaint widget snippet that uses it.
  render FILE.vtn -o OUT.png [--scale S]
                     Draw the canvas (white background, visible layers, no grid) into a PNG
                     of the canvas size times S (default 1).
  svg FILE.vtn -o OUT.svg
                     Write the drawing as an SVG document of the canvas size.
  upgrade FILE.vtn -o OUT.vtn
                     Read a project of any version (1 to 3) and write it as version 3.

Options:
  --absolute         (code, widget) Write absolute coordinates, whatever the project says.
  --responsive       (code, widget) Write coordinates as fractions of the widget size.
  -o, --output FILE  The file to write (render, svg, upgrade). Written atomically.
  --scale S          (render) Scale factor, greater than 0; the image may be at most
                     16384 pixels on a side.
  -h, --help         Show this text.

Exit status: 0 done; 2 the project file is unreadable; 64 wrong usage; 73 the output
could not be written; 1 any other failure.
)";

struct Options {
    QString command, input, output;
    std::optional<bool> responsive;
    double scale = 1.0;
};

int usage(QTextStream& err, const QString& problem) {
    if (!problem.isEmpty()) err << "vectrine-cli: " << problem << "\n";
    err << kUsageText;
    return kUsage;
}

// Prints text followed by a single line break unless it already ends with one.
void printText(QTextStream& out, const QString& text) {
    out << text;
    if (!text.endsWith('\n')) out << '\n';
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QTextStream& err) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err << "vectrine-cli: cannot write " << path << ": " << file.errorString() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) return false;
            *target = args[++i];
            return true;
        };
        if (a == "-h" || a == "--help") {
            out << kUsageText;
            return kOk;
        } else if (a == "--absolute") {
            o.responsive = false;
        } else if (a == "--responsive") {
            o.responsive = true;
        } else if (a == "-o" || a == "--output") {
            if (!value(&o.output)) return usage(err, a + " needs a file name");
        } else if (a == "--scale") {
            QString text;
            if (!value(&text)) return usage(err, "--scale needs a number");
            bool ok = false;
            o.scale = text.toDouble(&ok);
            if (!ok || !std::isfinite(o.scale) || o.scale <= 0)
                return usage(err, "--scale must be a number greater than 0");
        } else if (a.startsWith('-') && a.size() > 1) {
            return usage(err, "unknown option " + a);
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        return usage(err, positional.isEmpty() ? "no command given" : "expected COMMAND FILE.vtn");
    o.command = positional[0];
    o.input = positional[1];
    static const QStringList commands{"code", "widget", "render", "svg", "upgrade"};
    if (!commands.contains(o.command)) return usage(err, "unknown command " + o.command);
    const bool writes = o.command == "render" || o.command == "svg" || o.command == "upgrade";
    if (writes && o.output.isEmpty()) return usage(err, o.command + " needs -o FILE");
    if (!writes && !o.output.isEmpty()) return usage(err, o.command + " prints; it takes no -o");
    if (o.responsive && (o.command != "code" && o.command != "widget"))
        return usage(err, "--absolute and --responsive go with code and widget");
    if (o.scale != 1.0 && o.command != "render") return usage(err, "--scale goes with render");

    QFile file(o.input);
    VTNReadResult read;
    if (file.open(QIODevice::ReadOnly)) read = readVTNBytes(file.readAll());
    if (!read) {
        err << kCorruptFileMessage << "\n";
        return kUnreadable;
    }
    VTNDocument& doc = *read.document;
    if (o.responsive) doc.config.responsiveCode = *o.responsive;
    const QSizeF size = doc.config.canvasSize.value_or(QSizeF(0, 0));

    if (o.command == "code" || o.command == "widget") {
        const GeneratedCode code = generateCode(doc.layers, doc.config, size);
        printText(out, o.command == "code" ? code.painterCode : code.widgetCode);
        return kOk;
    }
    if (o.command == "render") {
        const double w = std::ceil(size.width() * o.scale), h = std::ceil(size.height() * o.scale);
        if (w > 16384 || h > 16384)
            return usage(err, "the image would exceed 16384 pixels on a side");
        QByteArray png;
        {
            QImage image = renderDocument(doc, o.scale);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) {
                err << "vectrine-cli: could not encode the PNG\n";
                return kFailed;
            }
        }
        return writeAtomically(o.output, png, err) ? kOk : kCannotWrite;
    }
    if (o.command == "svg")
        return writeAtomically(o.output, exportSvg(doc), err) ? kOk : kCannotWrite;

    // upgrade
    const auto axis = doc.symmetryAxis();
    if (!axis) {
        err << kCorruptFileMessage << "\n";
        return kUnreadable;
    }
    const QByteArray bytes = encodeVTNFile(
        prepareRawVTNFileData(doc.layers, doc.config, doc.reflections.values(), *axis));
    return writeAtomically(o.output, bytes, err) ? kOk : kCannotWrite;
}

}  // namespace vtn::cli
