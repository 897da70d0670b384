/*
 * Checks the code generator end to end. walkPoints turns a point list into move, line, quadratic
 * and cubic commands. PathWrapper builds a QPainterPath and writes matching Dart path statements,
 * either in absolute numbers or relative to the canvas size. The template functions assemble
 * paint, gradient and widget text. MainCustomPainter ties these together: it paints each visible
 * layer and hands the finished class text and the selected layer's bounds to its callbacks. The
 * helpers below build points and layers with fixed ids, and Log records a walk as compact text so
 * a whole segment sequence can be compared as one string.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "main_painter.h"
#include "path_wrapper.h"
#include "point_walk.h"
#include "templates.h"

using namespace vtn;

namespace {

// Makes a sharp point without handles. The id defaults to 1 because none of the walks here depend
// on ids.
DrawPointRef corner(double x, double y, qint64 id = 1) {
    return DrawPoint::create({x, y}, id, PointType::NORMAL);
}
// Makes a HANDLE point with both handles set. As the Segments cases show, l is used on the way
// into the point and r on the way out.
DrawPointRef smooth(double x, double y, QPointF l, QPointF r, qint64 id = 2) {
    return DrawPoint::create({x, y}, id, PointType::HANDLE, true, l, r);
}
// Copies a start point as a CLOSE point, which makes a walk draw back to that position and then
// emit close.
DrawPointRef closing(const DrawPointRef& first) {
    auto c = first->clone();
    c->pointType = PointType::CLOSE;
    return c;
}

// Wraps points in a layer named "L" with no parent. The id matters only where the painter reports
// bounds for the selected layer.
LayerRef layerOf(PointList points, qint64 id = 1) {
    return VTLayer::create(nullptr, id, "L", std::make_shared<PointList>(std::move(points)));
}

// Records the walk as short command texts.
struct Log {
    std::string s;
    // QString::number drops a trailing ".0", so 100.0 is logged as "100" and the expected walks
    // stay short.
    static std::string n(double v) { return QString::number(v).toStdString(); }
    void moveTo(double x, double y) { s += "M" + n(x) + "," + n(y) + " "; }
    void lineTo(double x, double y) { s += "L" + n(x) + "," + n(y) + " "; }
    void quadraticBezierTo(double a, double b, double x, double y) {
        s += "Q" + n(a) + "," + n(b) + "," + n(x) + "," + n(y) + " ";
    }
    void cubicTo(double a, double b, double c, double d, double x, double y) {
        s += "C" + n(a) + "," + n(b) + "," + n(c) + "," + n(d) + "," + n(x) + "," + n(y) + " ";
    }
    void close() { s += "Z "; }
};

// Fixed text that opens the generated painter class; kHead followed directly by kTail is what a
// drawing with nothing to paint produces.
const char* kHead =
    "class KTZCustomPainter extends CustomPainter{\n  \n  @override\n  void paint(Canvas canvas, "
    "Size "
    "size) {\n    \n    ";
const char* kTail =
    "\n    \n  }\n\n  @override\n  bool shouldRepaint(covariant CustomPainter oldDelegate) {\n    "
    "return true;\n  }\n  \n}\n";

}  // namespace

TEST(PointWalk, Segments) {
    auto s1 = smooth(100, 100, {80, 100}, {120, 100}, 1);
    auto s2 = smooth(200, 200, {200, 180}, {200, 220}, 2);
    auto sc = smooth(300, 100, {280, 100}, {320, 100}, 3);
    auto dangling = DrawPoint::create({50, 50}, 4, PointType::HANDLE);  // damaged: no handles
    // Each case lists its points and the command text the walk must log. In "corner smooth corner"
    // the point at (300,100) is reached by a quadratic controlled by its left handle (280,100) and
    // left by one controlled by its right handle (320,100). Between two smooth points both handles
    // are used, which gives a cubic. A HANDLE point without handles is walked as a plain line
    // vertex.
    const struct {
        const char* name;
        PointList points;
        const char* walk;
    } cases[] = {
        {"corners", {corner(0, 0), corner(10, 0), corner(10, 10)}, "M0,0 L10,0 L10,10 "},
        {"corner smooth corner",
         {corner(0, 0), sc, corner(400, 0)},
         "M0,0 Q280,100,300,100 Q320,100,400,0 "},
        {"two smooth", {s1, s2}, "M100,100 C120,100,200,180,200,200 "},
        {"closed smooth",
         {s1, s2, closing(s1)},
         "M100,100 C120,100,200,180,200,200 C200,220,80,100,100,100 Z "},
        {"closed corners",
         {corner(0, 0), corner(5, 0), corner(5, 5), closing(corner(0, 0))},
         "M0,0 L5,0 L5,5 L0,0 Z "},
        {"smooth after corner start", {corner(0, 0), s2}, "M0,0 Q200,180,200,200 "},
        {"damaged smooth point", {corner(0, 0), dangling, corner(60, 60)}, "M0,0 L50,50 L60,60 "},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        // A fresh Log for each case, so no text carries over between cases.
        Log log;
        walkPoints(c.points, log);
        EXPECT_EQ(log.s, c.walk) << c.name;
    }
}

TEST(PathWrapper, AbsoluteAndResponsiveLines) {
    VTConfig config("p", QSizeF(800, 500));
    QPainterPath path;
    config.responsiveCode = false;
    // In absolute mode every coordinate is printed as a Dart double, so 12 becomes "12.0".
    PathWrapper abs(config, QSizeF(800, 500), path, "path0");
    abs.moveTo(12, 40.5);
    abs.cubicTo(1, 2, 3, 4, 5, 6);
    abs.close();
    EXPECT_EQ(abs.code(),
              "Path path0 = Path();\n    path0.moveTo(12.0,40.5);\n"
              "    path0.cubicTo(1.0,2.0,3.0,4.0,5.0,6.0);\n    path0.close();\n");

    // Responsive mode divides each coordinate by the canvas size and writes seven decimals.
    // 400/800 gives size.width*0.5000000, a full width is written as just size.width, and 0 or
    // -0.0 as plain 0.
    config.responsiveCode = true;
    QPainterPath path2;
    PathWrapper resp(config, QSizeF(800, 500), path2, "path3");
    resp.lineTo(400, 125);
    resp.lineTo(800, 0);
    resp.moveTo(0, 500);
    // -10/800 is -0.0125 and (500/3)/500 is one third, which gives the ratios expected below.
    resp.quadraticBezierTo(-10, 500.0 / 3, 800.0 / 3, -0.0);
    EXPECT_EQ(resp.code(),
              "Path path3 = Path();\n"
              "    path3.lineTo(size.width*0.5000000,size.height*0.2500000);\n"
              "    path3.lineTo(size.width,0);\n"
              "    path3.moveTo(0,size.height);\n"
              "    path3.quadraticBezierTo(size.width*-0.0125000,size.height*0.3333333,"
              "size.width*0.3333333,0);\n");
    // Both modes build the same geometry.
    QPainterPath a, b;
    // The flag changes only the text; the two paths built here must compare equal.
    config.responsiveCode = false;
    PathWrapper(config, QSizeF(800, 500), a, "p").lineTo(3, 4);
    config.responsiveCode = true;
    PathWrapper(config, QSizeF(800, 500), b, "p").lineTo(3, 4);
    EXPECT_EQ(a, b);
    // Bounds take a quadratic's control point as given.
    EXPECT_EQ(resp.bounds(), QRectF(QPointF(-10, 0), QPointF(800, 500)));
}

TEST(Templates, Pieces) {
    // An empty body yields the head and tail with nothing between them.
    EXPECT_EQ(getCustomPainterTemplate(""), QString(kHead) + kTail);
    // In responsive mode the height is written as WIDTH times height/width, here 500/800 = 0.625.
    EXPECT_EQ(
        getChildCustomPaintTemplate({800, 500}, true),
        "child: CustomPaint(\n  size: Size(WIDTH,(WIDTH*0.625).toDouble()), //You can Replace "
        "[WIDTH] with your desired width for Custom Paint and height will be calculated "
        "automatically\n  painter: KTZCustomPainter(),\n),");
    // The ratio is printed as a full Dart double, here 700/1200.
    EXPECT_EQ(getChildCustomPaintTemplate({1200, 700}, true).contains("(WIDTH*0.5833333333333334)"),
              true);
    EXPECT_EQ(
        getChildCustomPaintTemplate({800, 500}, false),
        "child: CustomPaint(\n  size: Size(800.0,500.0), \n  painter: KTZCustomPainter(),\n),");
    // Stops are printed with two decimals, and colours as eight lower-case hex digits in ARGB
    // order.
    EXPECT_EQ(getCommaSeparatedStops({0, 0.333, 1}), "0.00,0.33,1.00");
    EXPECT_EQ(getCommaSeparatedColors({0xFF000000, 0x0A0B0C0D}),
              "Color(0xff000000),Color(0x0a0b0c0d)");

    // qRgba(255, 0, 0, 128) must come out as fromARGB(128, 255, 0, 0), with alpha first.
    VTPaint red{qRgba(255, 0, 0, 128), PaintingStyle::stroke, 2.0f};
    // A default VTGradient adds no shader statement, which leaves only the blank padding lines in
    // the expected block.
    const QString block = getPathTemplate({800, 500}, "Path path0 = Path();\n", "path0", red,
                                          "paint0", VTGradient(), false);
    EXPECT_EQ(block,
              "  Paint paint0 = Paint()\n      ..color = const Color.fromARGB(128, 255, 0, 0)\n"
              "      ..style = PaintingStyle.stroke\n      ..strokeWidth = 2.0;\n     \n         \n"
              "    Path path0 = Path();\n\n    canvas.drawPath(path0, paint0);\n  ");
}

TEST(Templates, GradientStatements) {
    VTGradient g;
    g.type = VTGradientType::LINEAR;
    // The default linear gradient runs from the rect's centre-left point to its centre-right
    // point, here (0,250) and (400,250).
    g.linear.toUILinearGradient(QRectF(QPointF(0, 0), QPointF(400, 500)));  // centre-left → right
    // Responsive gradient offsets use two decimals. 250/500 and 400/800 both give 0.50, and a zero
    // coordinate is written as 0.
    EXPECT_EQ(
        getGradientTemplate("paint0", g, {800, 500}, true),
        "paint0.shader = ui.Gradient.linear(Offset(0,size.height*0.50),Offset(size.width*0.50,"
        "size.height*0.50),[Color(0xff000000),Color(0xffffffff)],[0.00,1.00]);");
    EXPECT_EQ(getGradientTemplate("paint0", g, {800, 500}, false),
              "paint0.shader = ui.Gradient.linear(Offset(0.0,250.0),Offset(400.0,250.0),"
              "[Color(0xff000000),Color(0xffffffff)],[0.00,1.00]);");
    g.type = VTGradientType::RADIAL;
    // The radial centre is the rect's centre (400,125). The radius stays at its default 50, which
    // is 50/800 = 0.0625 of the width and prints as size.width*0.06 in responsive mode.
    g.radial.toUIRadialGradient(QRectF(QPointF(0, 0), QPointF(800, 250)));
    EXPECT_EQ(getGradientTemplate("paint1", g, {800, 500}, true),
              "paint1.shader = ui.Gradient.radial(Offset(size.width*0.50,size.height*0.25),"
              "size.width*0.06,[Color(0xff000000),Color(0xffffffff)],[0.00,1.00]);");
    EXPECT_EQ(getGradientTemplate("paint1", g, {800, 500}, false),
              "paint1.shader = ui.Gradient.radial(Offset(400.0,125.0),50.0,"
              "[Color(0xff000000),Color(0xffffffff)],[0.00,1.00]);");
    // A NONE gradient produces no statement at all, not even an empty shader line.
    g.type = VTGradientType::NONE;
    EXPECT_EQ(getGradientTemplate("paint1", g, {800, 500}, false), "");
}

TEST(MainPainter, WholeClassHiddenLayersAndBounds) {
    VTConfig config("p", QSizeF(800, 500));
    config.responsiveCode = false;
    // Layer 1 is hidden, and layer 2 becomes a black fill with the default linear gradient. Id 13,
    // which belongs to layer 2, is passed below as the selected layer.
    LayerList layers{layerOf({corner(100, 100), corner(200, 100), corner(150, 200)}, 11),
                     layerOf({corner(1, 1), corner(2, 2)}, 12),
                     layerOf({corner(5, 5), smooth(50, 60, {40, 60}, {60, 70})}, 13)};
    layers[1]->visible = false;
    layers[2]->paint = VTPaint{0xFF000000, PaintingStyle::fill, 1.0f};
    layers[2]->gradient.type = VTGradientType::LINEAR;

    QString widget, painter;
    QRectF bounds;
    qint64 boundsId = 0;
    int boundsCalls = 0;
    MainCustomPainter p(layers, 13, config);
    p.onWidgetCode = [&](const QString& t) { widget = t; };
    p.onPainterCode = [&](const QString& t) { painter = t; };
    // Counts the calls so the test can check that bounds are reported exactly once, for the
    // selected layer only.
    p.onLayerBounds = [&](const QRectF& r, qint64 id) { bounds = r, boundsId = id, ++boundsCalls; };
    QImage image(800, 500, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter qp(&image);
    // Painting into a real image both runs the code callbacks and lets the pixels be checked
    // below.
    p.paint(&qp, QSizeF(800, 500));
    qp.end();

    // Paint and path names follow each layer's index in the list, so the hidden layer 1 leaves a
    // gap between paint0 and paint2. Layer 2's bounds are (5,5)-(50,60), with the handle (40,60)
    // inside them, so its gradient runs from (5,32.5) to (50,32.5).
    const QString expected =
        QString(kHead) +
        "\n\n  Paint paint0 = Paint()\n      ..color = const Color.fromARGB(255, 33, 150, 243)\n"
        "      ..style = PaintingStyle.stroke\n      ..strokeWidth = 1.0;\n     \n         \n"
        "    Path path0 = Path();\n    path0.moveTo(100.0,100.0);\n    path0.lineTo(200.0,100.0);\n"
        "    path0.lineTo(150.0,200.0);\n\n    canvas.drawPath(path0, paint0);\n  "
        "\n\n  Paint paint2 = Paint()\n      ..color = const Color.fromARGB(255, 0, 0, 0)\n"
        "      ..style = PaintingStyle.fill\n      ..strokeWidth = 1.0;\n    "
        "paint2.shader = ui.Gradient.linear(Offset(5.0,32.5),Offset(50.0,32.5),"
        "[Color(0xff000000),Color(0xffffffff)],[0.00,1.00]); \n         \n"
        "    Path path2 = Path();\n    path2.moveTo(5.0,5.0);\n    "
        "path2.quadraticBezierTo(40.0,60.0,50.0,60.0);\n"
        "\n    canvas.drawPath(path2, paint2);\n  " +
        kTail;
    EXPECT_EQ(painter, expected);
    EXPECT_EQ(widget, getChildCustomPaintTemplate({800, 500}, false));
    EXPECT_EQ(boundsCalls, 1);
    EXPECT_EQ(boundsId, 13);
    EXPECT_EQ(bounds, QRectF(QPointF(5, 5), QPointF(50, 60)));
    // The stroke of layer 0 was painted in its colour; the hidden layer was not painted.
    const QRgb stroke = image.pixel(150, 100);  // antialiased: a blend of blue and white
    // (150,100) lies on the top edge from (100,100) to (200,100), which is drawn in the default
    // blue 33,150,243. Red must therefore fall well below white's 255.
    EXPECT_LT(qRed(stroke), 200);
    EXPECT_GT(qBlue(stroke), qRed(stroke));
    // Inside the filled layer 2, two thirds along its black-to-white gradient.
    const QRgb fill = image.pixel(35, 45);
    EXPECT_NEAR(qRed(fill), 170, 12);
    EXPECT_EQ(qRed(fill), qBlue(fill));
    // (1,1) is a vertex of the hidden layer, so it must still be white; the alpha byte is masked
    // off.
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);

    // Responsive mode changes every coordinate text but not the geometry.
    config.responsiveCode = true;
    // generateCode yields the same texts without painting. 100/800 = 0.125 and 100/500 = 0.2.
    const auto responsive = generateCode(layers, config, {800, 500});
    EXPECT_TRUE(responsive.painterCode.contains(
        "path0.moveTo(size.width*0.1250000,size.height*0.2000000);"));
    // Checks that no absolute coordinate text is left over in responsive output.
    EXPECT_FALSE(responsive.painterCode.contains("100.0"));
}

TEST(MainPainter, NoVisibleLayers) {
    // With only hidden layers, or no layers at all, the painter is the bare class. A config left
    // at its defaults gives the responsive widget template.
    VTConfig config("p", QSizeF(800, 500));
    LayerList layers{layerOf({corner(1, 1)})};
    layers[0]->visible = false;
    const auto code = generateCode(layers, config, {800, 500});
    EXPECT_EQ(code.painterCode, QString(kHead) + kTail);
    EXPECT_EQ(code.widgetCode, getChildCustomPaintTemplate({800, 500}, true));
    EXPECT_EQ(generateCode({}, config, {800, 500}).painterCode, QString(kHead) + kTail);
}
