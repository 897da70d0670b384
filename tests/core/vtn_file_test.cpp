/*
 * Checks reading and writing of the project file. prepareRawVTNFileData and encodeVTNFile turn the
 * layers, config, mirror layers and symmetry axis into JSON bytes. readVTNFile turns those bytes
 * back into a VTNDocument, or refuses them with an error message. readVTNBytes accepts either
 * plain JSON or a "base64," data URL. Versions 1 and 2 are read with their own layouts, and a
 * version above 3 is still accepted.
 */
#include <gtest/gtest.h>

#include "vtn_file.h"

using namespace vtn;

namespace {

// Config record shared by the older-version and malformed-file texts.
const char* kConfig =
    R"("config":{"projectID":"P1","projectName":"Logo","w":800,"h":500,"responsive":0,"gSnap":0})";

// Builds one layer record as JSON text, with its points as a quoted raw-array string. extra
// supplies the other fields, so a test can drop or break any one of them.
std::string layerRecord(const char* data = "[1, 0, 1, 0, 1.0, 2.0, -1, -1, -1, -1]",
                        const char* extra = R"("eye":1,"name":"A","id":7)") {
    return std::string(R"({"data":")") + data + "\"," + extra + "}";
}

VTNReadResult read(const std::string& text) {
    return readVTNFile(QByteArray::fromStdString(text));
}

// A drawing that uses every feature of the format.
VTNDocument richDrawing() {
    VTNDocument doc;
    // The project name holds non-ASCII letters and quotes, so escaping is exercised in both
    // directions.
    doc.config =
        VTConfig("abcDEF123", QSizeF(1200, 700), true,
                 VTPaint{0xFF112233, PaintingStyle::fill, 2.5f}, "Ünïcødé \"name\"", false);
    // a is an end point without handles, b has both handles, and c closes the shape at a's
    // position with a's id.
    auto a = DrawPoint::create({10, 20}, 1001, PointType::NORMAL, false, {}, {}, true);
    auto b = DrawPoint::create({30.25, 40}, 1002, PointType::HANDLE, true, QPointF(25, 35),
                               QPointF(35.5, 45));
    auto c = a->clone();
    c->pointType = PointType::CLOSE;
    auto l0 =
        VTLayer::create(nullptr, 11, "Body", std::make_shared<PointList>(PointList{a, b, c}), true);
    l0->paint = VTPaint{0x80FF0000, PaintingStyle::fill, 2.3f};
    l0->gradient.type = VTGradientType::RADIAL;
    l0->gradient.radial.radius = 12.5;
    l0->gradient.radial.colors = {0xFF00FF00, 0x8000FF00, 0xFF0000FF};
    l0->gradient.radial.stops = {0, 0.4, 1};
    // The linear part is changed even though the type is RADIAL, so the inactive part must also
    // survive the round trip.
    l0->gradient.linear.from = VTAlignment::bottomRight;
    // An empty layer, with the two flags that l0 sets left false.
    auto l1 = VTLayer::create(nullptr, 12, "", std::make_shared<PointList>(), false, false);
    l1->gradient.type = VTGradientType::LINEAR;
    doc.layers = {l0, l1};
    // The mirror copy is keyed by the id of the layer it reflects.
    auto mirror = l0->clone();
    mirror->id = 11;
    doc.reflections.set(11, mirror);
    doc.env = ordered_json{{"sA", "X"}};
    return doc;
}

// Compares everything a file keeps. Gradients are compared through their record text, and points
// through sameValues.
void expectSameLayer(const VTLayer& a, const VTLayer& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.paint, b.paint);
    EXPECT_EQ(a.gradient.type, b.gradient.type);
    EXPECT_EQ(toJsonText(a.gradient.toFileData()), toJsonText(b.gradient.toFileData()));
    ASSERT_EQ(a.points->size(), b.points->size());
    for (size_t i = 0; i < a.points->size(); ++i)
        EXPECT_TRUE(a.points->at(i)->sameValues(*b.points->at(i))) << i;
}

}  // namespace

TEST(VtnFile, WriteReadRoundTrip) {
    VTNDocument doc = richDrawing();
    const ordered_json written =
        prepareRawVTNFileData(doc.layers, doc.config, doc.reflections.values(), "X");
    const QByteArray bytes = encodeVTNFile(written);
    // The version comes first, followed by the config fields in their written order.
    EXPECT_TRUE(bytes.startsWith(R"({"version":3,"config":{"projectID":"abcDEF123",)"));
    // A layer's points are joined into one string of ten-number groups. The closing copy of a is
    // written with type 2.
    EXPECT_TRUE(bytes.contains(
        R"("data":"[1001, 0, 1, 0, 10.0, 20.0, -1, -1, -1, -1, 1002, 1, 0, 1, 30.25, 40.0, 25.0, 35.0, 35.5, 45.0, 1001, 2, 1, 0, 10.0, 20.0, -1, -1, -1, -1]","eye":1,"reflection":1,"name":"Body")"));
    EXPECT_TRUE(bytes.contains(R"("pStrokeWidth":2.299999952316284)"));
    // Mirror layers are keyed by their position "0", not by the id 11.
    EXPECT_TRUE(bytes.contains(R"("reflections":{"0":{)"));
    EXPECT_TRUE(bytes.endsWith(R"("env":{"sA":"X"}})"));

    auto result = readVTNFile(bytes);
    ASSERT_TRUE(result) << result.error.toStdString();
    const VTNDocument& back = *result.document;
    ASSERT_EQ(back.layers.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        expectSameLayer(*back.layers[i], *doc.layers[i]);
        // Handle points are not rebuilt when a file is read.
        EXPECT_TRUE(back.layers[i]->handles->empty());
    }
    EXPECT_TRUE(back.layers[0]->hasReflection);
    ASSERT_EQ(back.reflections.size(), 1u);
    // On reading, mirror layers are keyed by layer id again.
    expectSameLayer(*back.reflections.value(11), *doc.reflections.value(11));
    EXPECT_FALSE(back.reflections.value(11)->hasReflection);  // mirror copies are stored with 0
    EXPECT_EQ(back.symmetryAxis(), "X");
    EXPECT_EQ(back.config.projectName, doc.config.projectName);
    EXPECT_EQ(back.config.canvasSize, QSizeF(1200, 700));
    EXPECT_EQ(back.config.paint, doc.config.paint);
    EXPECT_TRUE(back.config.gridSnapping);
    EXPECT_FALSE(back.config.responsiveCode);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(encodeVTNFile(
                  prepareRawVTNFileData(back.layers, back.config, back.reflections.values(), "X")),
              bytes);
}

TEST(VtnFile, OlderVersionsAndReadingRules) {
    // Version 1 stores a single layer as a bare point string. The reader names it "Layer 1" and
    // gives it the config paint.
    auto v1 =
        read(std::string(R"({"version":1,)") + kConfig +
             R"(,"data":"[5, 1, 1, 1, 1.0, 2.0, 3, 4, 5, 6, 6, 0, 0, 0, 7, 8, -1, -1, -1, -1]"})");
    ASSERT_TRUE(v1);
    ASSERT_EQ(v1.document->layers.size(), 1u);
    EXPECT_EQ(v1.document->layers[0]->name, "Layer 1");
    EXPECT_EQ(v1.document->layers[0]->points->size(), 2u);
    EXPECT_EQ(v1.document->layers[0]->paint, v1.document->config.paint);
    EXPECT_GT(v1.document->layers[0]->id, 1600000000000);  // the time it was opened

    // Version 2 keeps layers in an object, and they are read in document order. "eye":2 counts as
    // hidden, and there are no mirror layers and no env, so the axis is "N".
    auto v2 =
        read(std::string(R"({"version":2,)") + kConfig + R"(,"data":{"5":)" + layerRecord() +
             R"(,"0":)" + layerRecord("[]", R"("eye":2,"name":"B","id":8,"reflection":1)") + "}}");
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2.document->symmetryAxis(), "N");
    EXPECT_TRUE(v2.document->reflections.empty());
    ASSERT_EQ(v2.document->layers.size(), 2u);
    EXPECT_EQ(v2.document->layers[0]->id, 7);  // document order, not key order
    EXPECT_TRUE(v2.document->layers[0]->visible);
    EXPECT_EQ(v2.document->layers[0]->paint, defaultPaint());  // no "paint" record
    EXPECT_FALSE(v2.document->layers[1]->visible);
    EXPECT_TRUE(v2.document->layers[1]->hasReflection);

    // A version above 3 is still read, and its env supplies the symmetry axis.
    auto v7 = read(std::string(R"({"version":7,)") + kConfig + R"(,"data":{},"env":{"sA":"Y"}})");
    ASSERT_TRUE(v7);
    EXPECT_TRUE(v7.document->reflections.empty());
    EXPECT_EQ(v7.document->symmetryAxis(), "Y");
    EXPECT_EQ(v7.document->config.projectName, "Logo");
    EXPECT_FALSE(v7.document->config.responsiveCode);
}

TEST(VtnFile, EveryMalformedDocumentIsRefusedWhole) {
    const std::string v3 = std::string(R"({"version":3,)") + kConfig;
    // Each text must be refused as a whole, with a non-empty error. The version must be a whole
    // number, not "3" or 3.0. Version 3 needs env as an object and data as an object, and points
    // must come in groups of ten. Layer fields must have their own types, paint and gradient
    // records need all their fields, and a mirror layer needs an id.
    const std::string bad[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"version":3,"data":{},"env":{}})",                     // no config
        R"({"version":3,"config":{"w":800},"data":{},"env":{}})",  // no height
        std::string(R"({"version":"3",)") + kConfig + R"(,"data":{},"env":{}})",
        std::string(R"({)") + kConfig + R"(,"data":{},"env":{}})",  // no version
        std::string(R"({"version":3.0,)") + kConfig + R"(,"data":{},"env":{}})",
        v3 + R"(,"data":{}})",  // no env
        v3 + R"(,"data":{},"env":"N"})",
        v3 + R"(,"data":[],"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("[1, 2, 3]") + R"(},"env":{}})",  // not ten numbers
        v3 + R"(,"data":{"0":)" +
            layerRecord("[1, 0, 0, 0, 1, 2, -1, -1, -1, -1, 5, 0, 0, 0, 1, 2, -1, -1, -1, -1, 1, "
                        "2, 3, 4, 5]") +
            R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("oops") + R"(},"env":{}})",
        v3 + R"(,"data":{"0":{"eye":1,"id":1}},"env":{}})",  // no points
        v3 + R"(,"data":{"0":)" + layerRecord("[]", R"("id":"7")") + R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("[]", R"("name":5)") + R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("[]", R"("reflection":"1")") + R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("[]", R"("paint":{"pStyle":1,"pStrokeWidth":1})") +
            R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" + layerRecord("[]", R"("gradient":{"type":1,"l":{}})") +
            R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" +
            layerRecord(
                "[]",
                R"("gradient":{"type":1,"l":{"stops":[0,"1"],"colors":[]},"r":{"stops":[],"colors":[],"radius":1}})") +
            R"(},"env":{}})",
        v3 + R"(,"data":{"0":)" +
            layerRecord(
                "[]",
                R"("gradient":{"type":2,"l":{"stops":[],"colors":[]},"r":{"stops":[],"colors":[]}})") +
            R"(},"env":{}})",
        v3 + R"(,"data":{},"reflections":{"0":)" + layerRecord("[]", R"("eye":1)") +
            R"(},"env":{}})",           // mirror without id
        v3 + R"(,"data":{},"env":{})",  // truncated
        std::string(R"({"version":1,)") + kConfig + R"(,"data":"[1, 2]"})",
        std::string(R"({"version":1,)") + kConfig + R"(,"data":[]})",
    };
    for (const auto& text : bad) {
        auto r = read(text);
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.error.isEmpty()) << text;
    }
}

TEST(VtnFile, BytesAsTextOrDataUrl) {
    VTNDocument doc = richDrawing();
    const QByteArray json =
        encodeVTNFile(prepareRawVTNFileData(doc.layers, doc.config, doc.reflections.values(), "N"));
    auto plain = readVTNBytes(json);
    ASSERT_TRUE(plain);
    // A "base64," prefix marks the rest as the Base64 form of the same JSON.
    auto url = readVTNBytes("base64," + json.toBase64());
    ASSERT_TRUE(url) << url.error.toStdString();
    // Non-ASCII names survive the Base64 route too.
    EXPECT_EQ(url.document->config.projectName, doc.config.projectName);
    EXPECT_EQ(url.document->layers.size(), 2u);

    // Refused: bytes that are not UTF-8 text, invalid Base64, a prefix missing its comma, Base64
    // of non-UTF-8 bytes, and half a file.
    for (const QByteArray& bad : {QByteArray("\xff\xfe{}"), QByteArray("base64,***"),
                                  QByteArray("base64") + json.toBase64(),
                                  "base64," + QByteArray("\xc3\x28 not utf8").toBase64(),
                                  "base64," + json.left(json.size() / 2).toBase64()})
        EXPECT_FALSE(readVTNBytes(bad)) << bad.toStdString();
}
