// The painter class the editor hands to the code dialog, for drawings made through the editor.
#include "configuration.h"
#include "editor_fixture.h"

namespace vtn::test {
namespace {

using GeneratedCodeTest = EditorTest;

// Fixed text before the first layer block: the class head up to the start of paint's body, with
// its exact spacing.
const QString kHead = QStringLiteral(
    "class KTZCustomPainter extends CustomPainter{\n  \n  @override\n  void paint(Canvas canvas, "
    "Size size) {\n    \n    ");
// Fixed text after the last layer block: the end of paint and a shouldRepaint that returns true.
const QString kTail = QStringLiteral(
    "\n    \n  }\n\n  @override\n  bool shouldRepaint(covariant CustomPainter oldDelegate) {\n"
    "    return true;\n  }\n  \n}\n");

// One layer's block with the default paint (opaque blue stroke, width 1).
QString blueStrokeBlock(int index, const QString& commands) {
    // Builds one layer's block from paint<i>, path<i>, the given commands and the drawPath call,
    // so index 1 yields paint1 and path1.
    const QString i = QString::number(index);
    return "\n\n  Paint paint" + i +
           " = Paint()\n      ..color = const Color.fromARGB(255, 33, 150, 243)\n"
           "      ..style = PaintingStyle.stroke\n      ..strokeWidth = 1.0;\n     \n         \n"
           "    Path path" +
           i + " = Path();\n" + commands + "\n    canvas.drawPath(path" + i + ", paint" + i +
           ");\n  ";
}

// With responsiveCode off, coordinates are written as absolute numbers with one decimal. Closing
// with C adds a lineTo back to the first point, then close().
TEST_F(GeneratedCodeTest, ClosedTriangleInAbsoluteCoordinates) {
    vtConfig().responsiveCode = false;
    clickAll({{100, 100}, {300, 100}, {200, 300}});
    key(EditorKey::C);
    state->paintLayers(nullptr);
    EXPECT_EQ(state->painterCode, kHead +
                                      blueStrokeBlock(0,
                                                      "    path0.moveTo(100.0,100.0);\n"
                                                      "    path0.lineTo(300.0,100.0);\n"
                                                      "    path0.lineTo(200.0,300.0);\n"
                                                      "    path0.lineTo(100.0,100.0);\n"
                                                      "    path0.close();\n") +
                                      kTail);
    // The widget snippet sizes the CustomPaint to the 800 x 600 canvas.
    EXPECT_EQ(
        state->customPaintCode,
        "child: CustomPaint(\n  size: Size(800.0,600.0), \n  painter: KTZCustomPainter(),\n),");
}

// Responsive coordinates are fractions of the size with seven decimals. Handle (300,225) gives
// 300/800 = 225/600 = 0.375, point (400,300) gives 0.5, and (0,0) and (800,600) print as 0 and
// size.width, size.height.
TEST_F(GeneratedCodeTest, SmoothInnerPointGivesQuadraticSegmentsInResponsiveCoordinates) {
    clickAll({{0, 0}, {400, 300}, {800, 600}});
    state->selectedPoint = point(1);
    key(EditorKey::H);  // handles at (300, 225) and (500, 375)
    state->paintLayers(nullptr);
    EXPECT_EQ(state->painterCode,
              kHead +
                  blueStrokeBlock(0,
                                  "    path0.moveTo(0,0);\n"
                                  "    path0.quadraticBezierTo(size.width*0.3750000,"
                                  "size.height*0.3750000,size.width*0.5000000,"
                                  "size.height*0.5000000);\n"
                                  "    path0.quadraticBezierTo(size.width*0.6250000,"
                                  "size.height*0.6250000,size.width,size.height);\n") +
                  kTail);
}

TEST_F(GeneratedCodeTest, EveryLayerGetsItsBlockAndUndoneLayersLeaveTheCode) {
    vtConfig().responsiveCode = false;
    clickAll({{10, 20}, {30, 40}});
    state->createEmptyLayer();
    // The tap is stored in whole pixels: 50.4 becomes 50 and 60.6 becomes 61. The same applies to
    // the zero-size bounds of this one-point layer.
    click(50.4, 60.6);
    state->paintLayers(nullptr);
    const QString first = blueStrokeBlock(0,
                                          "    path0.moveTo(10.0,20.0);\n"
                                          "    path0.lineTo(30.0,40.0);\n");
    EXPECT_EQ(state->painterCode,
              kHead + first + blueStrokeBlock(1, "    path1.moveTo(50.0,61.0);\n") + kTail);
    EXPECT_EQ(state->selectedLayerBounds, QRectF(50, 61, 0, 0));

    // The first undo takes back the click and the second the new layer, leaving only layer 0's
    // block.
    state->onUndoClick();
    state->onUndoClick();
    state->paintLayers(nullptr);
    EXPECT_EQ(state->painterCode, kHead + first + kTail);
}

}  // namespace
}  // namespace vtn::test
