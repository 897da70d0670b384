/*
 * Checks the data model's record formats and helpers. It covers the ten-number raw array of a
 * drawing point and how strictly it is read, handle extraction, and deep layer clones. It also
 * covers grid snapping, rect corners, the colour, paint, gradient and project config records, and
 * the canvas size chosen from the window width. Reading works on ordered_json values, and
 * malformed records are expected to throw FormatError.
 */
#include <gtest/gtest.h>

#include "configuration.h"
#include "geometry.h"
#include "gradient.h"
#include "json_text.h"
#include "paint.h"
#include "points.h"
#include "vt_layer.h"

using namespace vtn;

namespace {
// Parses test JSON text. Key order is kept, so written records can be compared as text.
ordered_json J(const char* text) {
    return ordered_json::parse(text);
}
}  // namespace

TEST(Points, RawArrayRoundTrip) {
    auto p = DrawPoint::create({120, 80.5}, 5, PointType::HANDLE, true, QPointF(10, 20),
                               QPointF(30, 40), true);
    // The raw array is id, type, end-point flag, handle flag, x, y, then the left and right handle
    // coordinates. This HANDLE point has type 1 and both flags set.
    EXPECT_EQ(toJsonText(p->getRawArray()), "[5,1,1,1,120.0,80.5,10.0,20.0,30.0,40.0]");
    std::string text;
    // The text form holds the same values separated by ", " without brackets, so many points can
    // be joined into one string.
    p->appendRawArrayText(text);
    EXPECT_EQ(text, "5, 1, 1, 1, 120.0, 80.5, 10.0, 20.0, 30.0, 40.0");
    EXPECT_TRUE(DrawPoint::fromRawArray(p->getRawArray())->sameValues(*p));

    auto corner = DrawPoint::create({120, 80}, 42, PointType::NORMAL, false, {}, {}, true);
    // Missing handles are written as -1 pairs and read back as empty optionals.
    EXPECT_EQ(pointsToDataString({corner}), "[42, 0, 1, 0, 120.0, 80.0, -1, -1, -1, -1]");
    auto back = DrawPoint::fromRawArray(corner->getRawArray());
    EXPECT_FALSE(back->leftHandle || back->rightHandle);
    EXPECT_TRUE(back->sameValues(*corner));
    EXPECT_EQ(pointsToDataString({}), "[]");
}

TEST(Points, RawArrayReadingRules) {
    // Each row gives an array and the fields it must read as. Type 7 and the string "1" both read
    // as NORMAL. A flag counts only as the number 1, so 1.0 is accepted but 2 and "1" are not. A
    // handle whose x is -1 is absent whatever its y is, and a null id is tolerated.
    const struct {
        const char* array;
        PointType type;
        bool endPoint, hasHandles, left, right;
    } cases[] = {
        {"[1, 7, 0, 0, 1, 2, -1, -1, -1, -1]", PointType::NORMAL, false, false, false, false},
        {"[1, 2, 1.0, 2, 1, 2, -1, 9, 3, 4]", PointType::CLOSE, true, false, false, true},
        {"[null, 1, 1, 1, 1, 2, 5, 6, -1.0, \"x\"]", PointType::HANDLE, true, true, true, false},
        {"[1, \"1\", \"1\", 1, 1, 2, 5, 6, 7, 8]", PointType::NORMAL, false, true, true, true},
    };
    for (const auto& c : cases) {
        auto p = DrawPoint::fromRawArray(J(c.array));
        EXPECT_EQ(p->pointType, c.type) << c.array;
        EXPECT_EQ(p->isEndPoint, c.endPoint) << c.array;
        EXPECT_EQ(p->hasHandles, c.hasHandles) << c.array;
        EXPECT_EQ(p->leftHandle.has_value(), c.left) << c.array;
        EXPECT_EQ(p->rightHandle.has_value(), c.right) << c.array;
    }
    // A non-numeric x, a fractional id, a null y beside a real x, and a short array are all
    // refused.
    for (const char* bad :
         {"[1, 0, 0, 0, \"x\", 2, -1, -1, -1, -1]", "[1.5, 0, 0, 0, 1, 2, -1, -1, -1, -1]",
          "[1, 0, 0, 0, 1, 2, 3, null, -1, -1]", "[1, 0, 0, 0, 1, 2, -1, -1, -1]"})
        EXPECT_THROW(DrawPoint::fromRawArray(J(bad)), FormatError) << bad;
    // Eleven numbers do not make a whole number of ten-value points.
    EXPECT_THROW(pointsFromDataString("[1, 0, 0, 0, 1, 2, -1, -1, -1, -1, 5]"), FormatError);
}

TEST(Points, HandlesAndClones) {
    // With only one handle, no handle points are extracted and flipping leaves the point
    // unchanged.
    auto onlyLeft = DrawPoint::create({0, 0}, 1, PointType::HANDLE, true, QPointF(1, 1));
    EXPECT_TRUE(onlyLeft->extractHandlePoints().empty());
    onlyLeft->flipHandles();
    EXPECT_EQ(onlyLeft->leftHandle, QPointF(1, 1));
    EXPECT_FALSE(onlyLeft->rightHandle);

    auto smooth =
        DrawPoint::create({5, 5}, 77, PointType::HANDLE, true, QPointF(1, 2), QPointF(3, 4));
    // Each handle point gets the point's id plus "_L" or "_R", its side, its offset and a pointer
    // back to its point.
    auto handles = smooth->extractHandlePoints();
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0]->id, "77_L");
    EXPECT_EQ(handles[0]->side, HandleSide::LEFT);
    EXPECT_EQ(handles[0]->offset, QPointF(1, 2));
    EXPECT_EQ(handles[1]->id, "77_R");
    EXPECT_EQ(handles[1]->point, smooth);
    smooth->flipHandles();
    EXPECT_EQ(smooth->leftHandle, QPointF(3, 4));

    auto layer = VTLayer::create(nullptr, 9, "A", std::make_shared<PointList>(PointList{smooth}));
    layer->paint.color = 0x80FF0000;
    layer->gradient.linear.colors = {1, 2, 3};
    // The clone copies the points, rebuilds the handle points against those copies, and copies
    // paint and gradient. The edits below must therefore leave the original untouched.
    auto copy = layer->clone();
    ASSERT_EQ(copy->handles->size(), 2u);
    EXPECT_EQ(copy->handles->at(0)->point, copy->points->at(0));
    EXPECT_NE(copy->points->at(0), smooth);
    copy->handles->at(0)->point->leftHandle = QPointF(100, 100);
    copy->gradient.linear.colors.append(4);
    copy->paint.color = 0;
    EXPECT_EQ(smooth->leftHandle, QPointF(3, 4));
    EXPECT_EQ(layer->gradient.linear.colors.size(), 3);
    EXPECT_EQ(layer->paint.color, 0x80FF0000u);
    EXPECT_EQ(copy->id, 9);
    EXPECT_EQ(copy->name, "A");
}

TEST(Geometry, Helpers) {
    // Snapping rounds each coordinate to the nearest multiple of 10, with halves going away from
    // zero. 15 goes to 20 and -15 to -20, while 14.9 and 4.99 go down.
    EXPECT_EQ(snapOffsetToGrid({14.9, 15.0}), QPointF(10, 20));
    EXPECT_EQ(snapOffsetToGrid({-15, 4.99}), QPointF(-20, 0));
    // -0.4 must snap to positive zero, not negative zero.
    EXPECT_FALSE(std::signbit(snapOffsetToGrid({-0.4, -0.4}).x()));
    // Without a ratio the result lies a quarter of the way along: (100,40)/4 = (25,10). A ratio of
    // 1.5 goes past the end: (10,10) + 1.5*(10,10) = (25,25).
    EXPECT_EQ(getPointBetweenVector({0, 0}, {100, 40}), QPointF(25, 10));
    EXPECT_EQ(getPointBetweenVector({10, 10}, {20, 20}, 1.5), QPointF(25, 25));
    // The corners come clockwise, starting at the top-left.
    auto r = getRectPoints(QRectF(QPointF(1, 2), QPointF(3, 4)));
    EXPECT_EQ(r[0], QPointF(1, 2));
    EXPECT_EQ(r[1], QPointF(3, 2));
    EXPECT_EQ(r[2], QPointF(3, 4));
    EXPECT_EQ(r[3], QPointF(1, 4));
}

TEST(Paint, ColourAndPaintRecords) {
    const QRgb halfRed = qRgba(255, 0, 0, 128);
    EXPECT_EQ(toJsonText(mapColorToData(halfRed)), R"({"r":255,"g":0,"b":0,"a":128})");
    EXPECT_EQ(mapDataToColor(mapColorToData(halfRed)), halfRed);
    // An out-of-range channel keeps only its low eight bits, so 300 becomes 44 and -1 becomes 255.
    // A fractional or missing channel throws.
    EXPECT_EQ(qRed(mapDataToColor(J(R"({"r":300,"g":0,"b":0,"a":255})"))), 44);
    EXPECT_EQ(qAlpha(mapDataToColor(J(R"({"r":0,"g":0,"b":0,"a":-1})"))), 255);
    EXPECT_THROW(mapDataToColor(J(R"({"r":1.5,"g":0,"b":0,"a":255})")), FormatError);
    EXPECT_THROW(mapDataToColor(J(R"({"r":1,"g":0,"b":0})")), FormatError);

    // pStyle 2 is stroke and 1 is fill. The float width 2.3f is written as the double it widens
    // to.
    EXPECT_EQ(toJsonText(paintToData(defaultPaint())),
              R"({"pStyle":2,"pColor":{"r":33,"g":150,"b":243,"a":255},"pStrokeWidth":1.0})");
    VTPaint p{0xFF000000, PaintingStyle::fill, 2.3f};
    EXPECT_EQ(
        toJsonText(paintToData(p)),
        R"({"pStyle":1,"pColor":{"r":0,"g":0,"b":0,"a":255},"pStrokeWidth":2.299999952316284})");
    EXPECT_EQ(paintFromData(paintToData(p)), p);
    // Style 3 also reads as stroke, and an integer width is accepted.
    auto style3 =
        paintFromData(J(R"({"pStyle":3,"pColor":{"r":0,"g":0,"b":0,"a":255},"pStrokeWidth":4})"));
    EXPECT_EQ(style3.style, PaintingStyle::stroke);
    EXPECT_EQ(style3.strokeWidth, 4.0f);
    EXPECT_THROW(paintFromData(J(R"({"pStyle":1,"pColor":{"r":0,"g":0,"b":0,"a":255}})")),
                 FormatError);
}

TEST(Gradient, RecordsAlignmentsAndOffsets) {
    VTGradient g;
    EXPECT_EQ(
        toJsonText(g.toFileData()),
        R"({"type":0,"l":{"from":7,"to":8,"colors":[{"r":0,"g":0,"b":0,"a":255},{"r":255,"g":255,"b":255,"a":255}],"stops":[0.0,1.0]},)"
        R"("r":{"center":6,"radius":50.0,"colors":[{"r":0,"g":0,"b":0,"a":255},{"r":255,"g":255,"b":255,"a":255}],"stops":[0.0,1.0]}})");

    // Out-of-range codes fall back: type 5 reads as NONE and a "to" of 42 as centerLeft. An
    // integer radius reads as a double, and a record missing "l" throws.
    auto record = g.toFileData();
    record["type"] = 5;
    record["l"]["from"] = 0;
    record["l"]["to"] = 42;
    record["r"]["radius"] = 12;
    VTGradient read = VTGradient::fromFileData(record);
    EXPECT_EQ(read.type, VTGradientType::NONE);
    EXPECT_EQ(read.linear.from, VTAlignment::topLeft);
    EXPECT_EQ(read.linear.to, VTAlignment::centerLeft);
    EXPECT_EQ(read.radial.radius, 12.0);
    record.erase("l");
    EXPECT_THROW(VTGradient::fromFileData(record), FormatError);

    // Each alignment must map to its point on the 100x50 rect, and its integer code must read back
    // to the same alignment.
    const QRectF r(QPointF(0, 0), QPointF(100, 50));
    const struct {
        VTAlignment a;
        QPointF p;
    } table[] = {{VTAlignment::topLeft, {0, 0}},        {VTAlignment::topCenter, {50, 0}},
                 {VTAlignment::topRight, {100, 0}},     {VTAlignment::bottomLeft, {0, 50}},
                 {VTAlignment::bottomCenter, {50, 50}}, {VTAlignment::bottomRight, {100, 50}},
                 {VTAlignment::center, {50, 25}},       {VTAlignment::centerLeft, {0, 25}},
                 {VTAlignment::centerRight, {100, 25}}};
    for (const auto& c : table) {
        EXPECT_EQ(getOffsetFromAlignment(r, c.a), c.p) << int(c.a);
        const ordered_json code = mapAlignmentToInt(c.a);
        EXPECT_EQ(alignmentFromData(&code), c.a);
    }

    VTLinearGradient lin;
    lin.from = VTAlignment::topLeft;
    lin.to = VTAlignment::bottomRight;
    // topLeft and bottomRight resolve to the rect's corners (10,20) and (110,70).
    lin.toUILinearGradient(QRectF(QPointF(10, 20), QPointF(110, 70)));
    EXPECT_EQ(lin.fromOffset, QPointF(10, 20));
    EXPECT_EQ(lin.toOffset, QPointF(110, 70));
    // The clone gets its own colour list but leaves the offsets unset.
    VTLinearGradient linCopy = lin.clone();
    EXPECT_EQ(linCopy.fromOffset, QPointF());
    linCopy.colors[0] = 0xFF123456;
    EXPECT_EQ(lin.colors[0], 0xFF000000u);

    VTRadialGradient rad;
    // The centre comes from the rect, while the radius stays at its default 50.
    rad.toUIRadialGradient(r);
    EXPECT_EQ(rad.centerOffset, QPointF(50, 25));
    EXPECT_EQ(rad.radius, 50.0);
}

TEST(Config, JsonRulersAndCanvasSize) {
    // The positional flags here turn grid snapping on and responsive code off, as the record below
    // shows. Ruler marks run every 50 units up to the width, so 1000 gives 20 marks and a height
    // of 700 gives 14.
    VTConfig c("abc", QSizeF(1000, 500), true, VTPaint{0x11223344, PaintingStyle::fill, 3.5f},
               "Logo", false);
    EXPECT_EQ(c.xRulerMarks.size(), 20);
    EXPECT_EQ(c.xRulerMarks.last(), 1000.0);
    EXPECT_EQ(VTConfig("x", QSizeF(1200, 700)).yRulerMarks.size(), 14);
    // Colour 0x11223344 splits into alpha 0x11 = 17 and red, green and blue 34, 51 and 68.
    EXPECT_EQ(
        toJsonText(c.toJson()),
        R"({"projectID":"abc","projectName":"Logo","w":1000.0,"h":500.0,"responsive":0,"gSnap":1,)"
        R"("paint":{"pStyle":1,"pColor":{"r":34,"g":51,"b":68,"a":17},"pStrokeWidth":3.5}})");
    VTConfig back = VTConfig::fromJson(c.toJson());
    EXPECT_EQ(back.projectID, "abc");
    EXPECT_EQ(back.projectName, "Logo");
    EXPECT_EQ(back.canvasSize, QSizeF(1000, 500));
    EXPECT_FALSE(back.responsiveCode);
    EXPECT_TRUE(back.gridSnapping);
    EXPECT_EQ(back.paint, c.paint);
    EXPECT_EQ(back.xRulerMarks, c.xRulerMarks);

    // Only w and h are required. A missing name becomes "Untitled Project" and a missing ID is
    // generated with 14 characters, different on each read. A missing gSnap means false and a
    // missing paint means the default; responsive 1.0 counts as true.
    VTConfig sparse = VTConfig::fromJson(J(R"({"w":800,"h":500,"responsive":0})"));
    EXPECT_FALSE(sparse.responsiveCode);
    EXPECT_FALSE(sparse.gridSnapping);
    EXPECT_EQ(sparse.projectName, "Untitled Project");
    EXPECT_EQ(sparse.projectID.size(), 14);
    EXPECT_NE(sparse.projectID, VTConfig::fromJson(J(R"({"w":800,"h":500})")).projectID);
    EXPECT_EQ(sparse.paint, defaultPaint());
    EXPECT_TRUE(VTConfig::fromJson(J(R"({"w":8,"h":5,"responsive":1.0})")).responsiveCode);
    // A missing width, a string width, a partial paint record or a numeric project ID each throw.
    for (const char* bad :
         {R"({"h":500})", R"({"w":"800","h":500})", R"({"w":800,"h":500,"paint":{"pStyle":1}})",
          R"({"w":800,"h":500,"projectID":5})"})
        EXPECT_THROW(VTConfig::fromJson(J(bad)), FormatError) << bad;

    // The canvas grows with the window: 1920 and above give 1200x700, 1600 gives 1000x500, 1280
    // gives 800x500, and 500 gives 500x500.
    const struct {
        double window;
        QSizeF canvas;
    } sizes[] = {{1920, {1200, 700}}, {1280, {800, 500}},  {2560, {1200, 700}},
                 {3000, {1200, 700}}, {1600, {1000, 500}}, {500, {500, 500}}};
    for (const auto& s : sizes) EXPECT_EQ(canvasSizeForWindowWidth(s.window), s.canvas) << s.window;
}
