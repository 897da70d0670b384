// Runs the real vectrine-cli binary as a user would.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "main_painter.h"
#include "vtn_file.h"

using namespace vtn;

namespace {

// VECTRINE_BIN_DIR and VECTRINE_SOURCE_DIR are string-literal macros the build must define. They
// are pasted next to the literals, so each test starts the built executable as its own process
// rather than calling library code.
const QString kCli = QStringLiteral(VECTRINE_BIN_DIR "/vectrine-cli");
// The trailing slash lets a bare file name be appended directly.
const QString kData = QStringLiteral(VECTRINE_SOURCE_DIR "/tests/cli/data/");

// Holds what one run of the binary leaves: its exit code and both output streams, decoded as
// UTF-8.
struct CliRun {
    int code;
    QString out, err;
};

CliRun cli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these three variables removed, Qt in the child has no display to connect to. A command
    // that tried to open a window system would fail, so passing runs show that the CLI works
    // headless.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // must not need any window system
    p.setProcessEnvironment(env);
    p.start(kCli, args);
    // The wait is 60 seconds. On a timeout the expectation fails, but the function still returns
    // whatever code and output exist, so the caller's checks report too.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in functions
// that return void.
VTNDocument load(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    auto r = readVTNBytes(f.readAll());
    EXPECT_TRUE(r) << r.error.toStdString();
    return *r.document;
}

}  // namespace

TEST(Cli, CodeAndWidgetWithModeOverrides) {
    VTNDocument doc = load(kData + "sample.vtn");
    const QSizeF size = *doc.config.canvasSize;
    // Three runs: no flag, where the file's own setting must give responsive code; then
    // --absolute; then --responsive. Each run sets doc.config.responsiveCode to match the flag
    // before computing the expected text.
    for (const auto& [flag, responsive] :
         {std::pair<QString, bool>{"", true}, {"--absolute", false}, {"--responsive", true}}) {
        doc.config.responsiveCode = responsive;
        // The expected output is generated in-process from the same document, so the CLI must
        // reproduce the library's code and widget text byte for byte.
        const GeneratedCode expected = generateCode(doc.layers, doc.config, size);
        QStringList codeArgs{"code", kData + "sample.vtn"},
            widgetArgs{"widget", kData + "sample.vtn"};
        // The comma operator appends the same flag to both argument lists in one statement.
        if (!flag.isEmpty()) codeArgs << flag, widgetArgs << flag;
        const CliRun code = cli(codeArgs), widget = cli(widgetArgs);
        EXPECT_EQ(code.code, 0) << code.err.toStdString();
        EXPECT_EQ(code.out, expected.painterCode);  // already ends with a line break
        // The widget text gets one line break added; the painter code already ends with one.
        EXPECT_EQ(widget.out, expected.widgetCode + "\n");
        // The "size.width*" factor appears only in responsive code, so this confirms that the flag
        // really switched the mode.
        EXPECT_EQ(code.out.contains("size.width*"), responsive) << flag.toStdString();
    }
    // Pins the exact default widget text. The 0.625 is the canvas height over its width: 500 over
    // 800, which is the 1200 by 750 render below divided by its 1.5 scale.
    EXPECT_EQ(
        cli({"widget", kData + "sample.vtn"}).out,
        "child: CustomPaint(\n  size: Size(WIDTH,(WIDTH*0.625).toDouble()), //You can Replace "
        "[WIDTH] with your desired width for Custom Paint and height will be calculated "
        "automatically\n  painter: KTZCustomPainter(),\n),\n");
    // The hidden layer (index 3) is left out.
    const CliRun code = cli({"code", kData + "sample.vtn"});
    // Paths are looked up by index-based name: the path for index 2 must be present and the one
    // for index 3 absent.
    EXPECT_TRUE(code.out.contains("path2"));
    EXPECT_FALSE(code.out.contains("path3"));
}

// Checks the exit codes: 2 for an unreadable input, 64 and 73 for usage errors and unwritable
// output (the sysexits values EX_USAGE and EX_CANTCREAT), and 0 for help.
TEST(Cli, ErrorsAndUsage) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.vtn"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The JSON is cut off before its closing brace.
    broken.write(R"({"version":3,"config":{"w":1})");
    broken.close();
    // A corrupt file and a missing one must give the same code and message, with nothing on
    // standard output.
    for (const QString& file : {dir.filePath("broken.vtn"), dir.filePath("missing.vtn")}) {
        const CliRun r = cli({"code", file});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err,
                  "The VTN file you are trying to open is corrupt or has been tampered with!\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Covers no arguments, a missing file, an unknown command, render without -o, code with -o,
    // and three rejected scales. It also covers --absolute on svg and an unknown flag.
    const QStringList usageErrors[] = {
        {},
        {"code"},
        {"draw", kData + "sample.vtn"},
        {"render", kData + "sample.vtn"},
        {"code", kData + "sample.vtn", "-o", dir.filePath("x")},
        {"render", kData + "sample.vtn", "-o", dir.filePath("x.png"), "--scale", "0"},
        {"render", kData + "sample.vtn", "-o", dir.filePath("x.png"), "--scale", "abc"},
        {"render", kData + "sample.vtn", "-o", dir.filePath("x.png"), "--scale", "1000"},
        {"svg", kData + "sample.vtn", "-o", dir.filePath("x.svg"), "--absolute"},
        {"code", kData + "sample.vtn", "--frobnicate"},
    };
    // Each of these must exit with 64 and print the usage text on standard error.
    for (const auto& args : usageErrors) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 64) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage: vectrine-cli")) << args.join(' ').toStdString();
    }
    // Help goes to standard output with exit code 0, unlike the usage errors, and must name every
    // command and the main flags.
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"code", "widget", "render", "svg", "upgrade", "--scale", "--absolute"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    // An output that cannot be written is reported and nothing is left behind.
    const CliRun noDir =
        cli({"svg", kData + "sample.vtn", "-o", dir.filePath("no/such/dir/x.svg")});
    // A missing output directory gives 73, and no file is created.
    EXPECT_EQ(noDir.code, 73);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/dir/x.svg")));
}

// Converts a version 1 file and checks both the written bytes and what they load back to.
TEST(Cli, UpgradeWritesVersionThree) {
    QTemporaryDir dir;
    const QString out = dir.filePath("new.vtn");
    ASSERT_EQ(cli({"upgrade", kData + "version1.vtn", "-o", out}).code, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Prefix and suffix are compared as raw bytes, so the key order of the written JSON is fixed:
    // version first, then config opening with projectID and projectName.
    EXPECT_TRUE(
        bytes.startsWith(R"({"version":3,"config":{"projectID":"Old","projectName":"Old one")"));
    EXPECT_TRUE(bytes.endsWith(R"("reflections":{},"env":{"sA":"N"}})"));
    const VTNDocument before = load(kData + "version1.vtn"), after = load(out);
    ASSERT_EQ(after.layers.size(), 1u);
    EXPECT_EQ(after.layers[0]->name, "Layer 1");
    // The one layer of the upgraded file carries the paint that the old file kept in its config.
    EXPECT_EQ(after.layers[0]->paint, before.config.paint);
    // Points are compared through their data-string form rather than as objects.
    EXPECT_EQ(pointsToDataString(*after.layers[0]->points),
              pointsToDataString(*before.layers[0]->points));
    // The code is the same before and after.
    EXPECT_EQ(cli({"code", out}).out, cli({"code", kData + "version1.vtn"}).out);
}

// The PNG and the SVG (drawn by another renderer, rsvg-convert) show the same drawing: they may
// differ only along antialiased edges.
TEST(Cli, RenderAndSvgAgree) {
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png"), svg = dir.filePath("a.svg"),
                  svgPng = dir.filePath("b.png");
    // Both outputs come from the same file, and rsvg-convert below rasterises the SVG at the same
    // 1.5 zoom.
    ASSERT_EQ(cli({"render", kData + "sample.vtn", "-o", png, "--scale", "1.5"}).code, 0);
    ASSERT_EQ(cli({"svg", kData + "sample.vtn", "-o", svg}).code, 0);
    QProcess rsvg;
    // "-b white" fills the SVG background, so uncovered pixels come out white in b.
    rsvg.start("rsvg-convert", {"-z", "1.5", "-b", "white", svg, "-o", svgPng});
    ASSERT_TRUE(rsvg.waitForFinished(60000)) << "rsvg-convert (librsvg2-bin) is needed";
    ASSERT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();

    const QImage a = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(svgPng).convertToFormat(QImage::Format_RGB32);
    // 1200 by 750 is the 800 by 500 canvas at scale 1.5.
    ASSERT_EQ(a.size(), QSize(1200, 750));
    ASSERT_EQ(b.size(), a.size());
    // Measures the largest difference over the red, green and blue channels and ignores alpha.
    auto channelDiff = [](QRgb x, QRgb y) {
        return std::max({std::abs(qRed(x) - qRed(y)), std::abs(qGreen(x) - qGreen(y)),
                         std::abs(qBlue(x) - qBlue(y))});
    };
    // An edge pixel: some neighbour within two pixels differs sharply from it.
    auto nearEdge = [&](int x, int y) {
        // Looks at the 5 by 5 window around the pixel in the PNG only; a jump above 48 in any
        // channel marks an edge.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Window cells outside the image are skipped, so border pixels are judged only on
                // the neighbours that exist.
                if (nx < 0 || ny < 0 || nx >= a.width() || ny >= a.height()) continue;
                if (channelDiff(a.pixel(x, y), a.pixel(nx, ny)) > 48) return true;
            }
        return false;
    };
    long differing = 0, offEdge = 0, painted = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Counts pixels of the PNG that are not pure white.
            if (a.pixel(x, y) != qRgb(255, 255, 255)) ++painted;
            // A per-channel difference of up to 16 counts as equal.
            if (channelDiff(a.pixel(x, y), b.pixel(x, y)) <= 16) continue;
            ++differing;
            if (!nearEdge(x, y)) ++offEdge;
        }
    // 100000 is about 11% of the 900000 pixels, so a blank or nearly blank render fails.
    EXPECT_GT(painted, 100000);  // the drawing is really there
    // Differences are tolerated only next to an edge; the total is printed only as diagnostics.
    EXPECT_EQ(offEdge, 0) << differing << " pixels differ";
}
