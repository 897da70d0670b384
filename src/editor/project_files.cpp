// Saving the drawing as a .vtn file, opening one, and rebuilding the canvas from project data.
// Readers parse the whole document first; the editor changes only once it is known good.
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "configuration.h"
#include "landing_page_state.h"
#include "random_ids.h"

namespace vtn {

namespace {

// Atomic: the old file stays whole unless the new one was written completely.
bool saveAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return false;
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Flush before commit: a failure that only shows when the buffer is written out (a full
    // disk, a size limit) is not seen by commit(), which would then rename a cut-off file over
    // the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The editor knows three axes; anything else would leave it half in symmetric drawing.
bool hasKnownAxis(const VTNDocument& document) {
    const auto axis = document.symmetryAxis();
    return axis && (*axis == QLatin1String("N") || *axis == QLatin1String("X") ||
                    *axis == QLatin1String("Y"));
}

}  // namespace

QString LandingPageState::projectsDirectory() const {
    const QString base = workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory;
    return QDir(base).filePath(QStringLiteral("Projects"));
}

void LandingPageState::writeVTNFile(const LayerList& fileLayers, const VTConfig& config,
                                    const LayerList& reflections, const QString& axis) {
    Operation op(*this);
    const QByteArray bytes =
        encodeVTNFile(prepareRawVTNFileData(fileLayers, config, reflections, axis));

    if (platform == QLatin1String("windows")) {
        const QString name = QStringLiteral("data_") +
                             QString::number(QDateTime::currentMSecsSinceEpoch()) +
                             QStringLiteral(".vtn");
        if (saveAtomically(QDir(projectsDirectory()).filePath(name), bytes))
            host_.alert(QStringLiteral("File Saved To:\n ../ProgramFiles(x86)/Vectrine/Projects/") +
                        name);
        else
            host_.alert(QStringLiteral(
                "Problem Saving File. Try Running Vectrine with Administrator Privileges"));
        return;
    }

    const std::optional<QString> path =
        host_.saveFilePath(QStringLiteral("Save Project"), QStringLiteral("data.vtn"));
    if (!path) return;  // cancelled: nothing written, nothing shown
    if (!saveAtomically(*path, bytes)) {
        qWarning().noquote() << "saving" << *path << "failed";
        host_.alert(QStringLiteral("Problem Saving File"));
    }
}

std::optional<VTNDocument> LandingPageState::openVTNFile() {
    const std::optional<QString> path =
        host_.openFilePath(QStringLiteral("Open Project"), {QStringLiteral("vtn")});
    if (!path) {
        qWarning().noquote() << "open: no file chosen";
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "open:" << *path << file.errorString();
        return std::nullopt;
    }
    VTNReadResult read = readVTNBytes(file.readAll());
    if (!read) {
        qWarning().noquote() << "open:" << *path << read.error;
        return std::nullopt;
    }
    if (!hasKnownAxis(*read.document)) {
        qWarning().noquote() << "open:" << *path << "has no known symmetry axis";
        return std::nullopt;
    }
    return std::move(read.document);
}

void LandingPageState::openFile() {
    Operation op(*this);
    if (!host_.confirm(QStringLiteral(
            "By opening a New File you will loose any Unsaved Data on the canvas. Continue?")))
        return;
    const std::optional<VTNDocument> document = openVTNFile();
    if (!document) {
        host_.alert(QLatin1String(kCorruptFileMessage));
        return;
    }
    installDocument(*document, false);
}

bool LandingPageState::openFileDataOnCanvas(const ordered_json& project, QString* error) {
    Operation op(*this);
    VTNReadResult read = readVTNFile(encodeVTNFile(project));
    if (read && !hasKnownAxis(*read.document))
        read = VTNReadResult{std::nullopt, QStringLiteral("no known symmetry axis")};
    if (!read) {
        if (error) *error = read.error;
        return false;
    }
    installDocument(*read.document, true);
    return true;
}

void LandingPageState::installDocument(const VTNDocument& document, bool emptyLayerKeepsPoints) {
    Operation op(*this);
    // The history belongs to the drawing it was made on: undoing into another project would
    // bring its layers and points into this one.
    undoQueue.clear();
    redoQueue.clear();
    layers.clear();
    setVTConfig(document.config);
    for (const auto& layer : document.layers) recreateLayerFromOpenedFile(layer);
    if (layers.empty()) {
        // Never an editor without a layer.
        if (emptyLayerKeepsPoints) {
            layers.push_back(
                newEmptyLayer(selectedLayerId, QStringLiteral("Layer 1"), points, handles));
        } else {
            LayerRef layer =
                newEmptyLayer(getRandomInteger(), QStringLiteral("Layer 1"),
                              std::make_shared<PointList>(), std::make_shared<HandleList>());
            layers.push_back(layer);
            updatePointsWithLayerData(layer);
        }
    }

    reflectionsByLayerId = document.reflections;
    symmetryAxis = *document.symmetryAxis();
    drawingArea = drawingAreaFor(symmetryAxis);
    reflectionLayers.clear();
    reflectedPoints.clear();
    reflectedHandles.clear();
    if (isSymmetric()) {
        // Every stored mirror copy shows again; the selected layer's is recomputed.
        mapReflectionLayerPositions();
        reflectPoints();
    }
    rebuild();
}

void LandingPageState::recreateLayerFromOpenedFile(const LayerRef& layer) {
    Operation op(*this);
    if (!layer || layer->points->empty()) return;
    points = layer->points;
    handles = std::make_shared<HandleList>();
    currentPaint = clonePaint(layer->paint);
    selectedLayerId = layer->id;
    for (const auto& p : *points) {
        if (p->pointType == PointType::CLOSE) continue;
        HandleList extracted = p->extractHandlePoints();
        if (extracted.empty()) continue;
        p->hasHandles = true;
        handles->insert(handles->end(), extracted.begin(), extracted.end());
    }
    firstPointId = points->front()->id;
    layer->handles = handles;
    selectedLayerBounds = QRectF();
    // The selection belonged to the path that was current before.
    selectedPoint.reset();
    layers.push_back(layer);
    rebuild();
}

void LandingPageState::setVTConfig(const std::optional<VTConfig>& newConfig) {
    Operation op(*this);
    if (!newConfig) {
        vtConfig() = VTConfig();
        detectCanvasSize(host_.windowPhysicalWidth());
        resetCanvas();
    } else {
        vtConfig() = *newConfig;
        vtConfig().calculateRulers();
    }
    canvasSize = vtConfig().canvasSize.value_or(QSizeF(0, 0));
    drawingArea = wholeCanvas();
    projectNameText = vtConfig().projectName;
    rebuild();
}

}  // namespace vtn
