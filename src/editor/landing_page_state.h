#pragma once
// The state of the editor screen: the layers, the selected layer's points and handles, the
// undo history, the tool, the zoom and the view flags. One object by nature; its operations are
// grouped by concern in separate files (points, undo, layers, symmetry, input, menu actions).
//
// Every operation that changes what the screen shows ends with exactly one changed() signal,
// however many inner steps it takes. The painter hand-off setters never emit.
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <deque>
#include <optional>
#include <vector>

#include "editor_host.h"
#include "editor_keys.h"
#include "paint.h"
#include "point_action.h"
#include "points.h"
#include "vt_layer.h"
#include "vtn_file.h"

class QPainter;

namespace vtn {

// Entries of the right menu column that act on the whole project.
enum class RightMenuEntry {
    NewFile,
    Save,
    Storage,
    Download,
    GetCode,
    Layers,
    Config,
    Grid,
    Clear
};

class LandingPageState : public QObject {
    Q_OBJECT

public:
    static constexpr int kUndoLimit = 20;
    static constexpr double kDesktopScaleStep = 0.001;
    static constexpr int kMoveTool = 1;
    static constexpr int kPenTool = 2;
    static constexpr const char* kSymmetryRefusal =
        "Please Finish your Symmetric Draw to Use this Feature";

    // The host must outlive the state.
    explicit LandingPageState(EditorHost& host, QObject* parent = nullptr);

    EditorHost& host() const { return host_; }

    // --- screen and service flags ---
    bool isConnected = false;
    bool isProjectSaved = true;
    bool isProjectNameEdited = false;
    // The text of the project-name field; committed to the configuration by "Update".
    QString projectNameText;
    std::optional<qint64> lastBackupTime;
    bool isLiveBackupStarting = false;
    bool isCheckingUpdates = false;
    bool isWorkingAreaTooSmall = false;

    // --- view flags ---
    bool showHandles = true;
    bool showGrid = true;
    bool showRulers = true;
    bool showLayersPanel = false;
    bool showInstructions = true;
    bool showCanvasSizeHint = true;
    bool isSidePanelOpen = true;
    bool showBackgroundEditor = true;

    // --- background picture ---
    QImage backgroundImage;  // null: none
    double backgroundOpacity = 0.5;
    double backgroundScale = 1.0;
    QPointF backgroundAlignment{0, 0};  // alignment coordinates, (0, 0) is the centre

    // --- drawing data ---
    LayerList layers;
    qint64 selectedLayerId = 0;
    // The selected layer's own lists (shared, not copied).
    PointListRef points = std::make_shared<PointList>();
    HandleListRef handles = std::make_shared<HandleList>();
    VTPaint currentPaint = defaultPaint();
    qint64 firstPointId = 0;
    DrawPointRef selectedPoint;
    QString activeHandleId;
    int selectedTool = kPenTool;
    QRectF selectedLayerBounds;
    QPointF lastScaleDragPosition;
    bool isScalingFromLeft = false;
    double scaleStep = 0.07;
    std::deque<PointAction> undoQueue;
    std::deque<PointAction> redoQueue;

    // --- symmetric drawing ---
    QString symmetryAxis = QStringLiteral("N");
    LayerMap reflectionsByLayerId;
    LayerList reflectionLayers;
    PointList reflectedPoints;
    HandleList reflectedHandles;
    QRectF drawingArea;

    // --- canvas, view and input ---
    QSizeF canvasSize;
    double zoomLevel = 1.0;
    QPointF zoomAlignment{0, 0};
    std::vector<EditorKey> pressedKeys;  // in the order they were pressed
    QString customPaintCode;
    QString painterCode;

    // --- where files come from ---
    // Folder holding "assets/…" (the ready-made shapes); the compiled-in resources by default.
    QString assetRoot = QStringLiteral(":/");
    // "windows" saves into Projects/ of the working directory; anything else asks for a path.
    QString platform;
    // Empty: the process's working directory.
    QString workingDirectory;

    // ===== state (landing_page_state.cpp) =====
    // The drawing part of start-up: canvas size from the configuration, the drawing area and
    // the first layer "Layer 1".
    void initState();
    // Back to an empty project; the caller rebuilds.
    void resetCanvas();
    // A new empty layer directly above the selected one, selected and recorded for undo.
    void createEmptyLayer();
    // An independent copy of the selected layer as it is now.
    LayerRef getLatestLayerSnapshot() const;
    LayerRef selectedLayer() const;
    int selectedLayerIndex() const;
    LayerRef layerById(qint64 id) const;
    bool isSymmetric() const { return symmetryAxis != QLatin1String("N"); }
    QRectF wholeCanvas() const { return QRectF(QPointF(0, 0), canvasSize); }
    // left <= x < right and top <= y < bottom: the centre line lies outside the area.
    bool insideDrawingArea(QPointF p) const;

    // ===== painter hand-off (painter_handoff.cpp) =====
    // Stores only; painting must not ask for a rebuild.
    void setCustomPaintCode(const QString& code) { customPaintCode = code; }
    void setPainterCode(const QString& code) { painterCode = code; }
    void setSelectedLayerBounds(const QRectF& bounds, qint64 layerId);
    // Runs the layer painters as the canvas does on each rebuild: all layers with the hand-off
    // callbacks, then the mirror copies with callbacks that ignore what they get.
    void paintLayers(QPainter* canvas) const;

    // ===== point editing (point_editing.cpp) =====
    void addPoint(const DrawPointRef& point);
    // 1 right, 2 left, 3 up, 4 down.
    void moveSelectedPoint(int direction);
    void movePointOnPan(const DrawPointRef& point, QPointF drag, bool pathOpen,
                        bool isForShape = false);
    void deleteSelectedPoint(bool isForUndo = false);
    void toggleSelectedPointType(bool isForUndo = false);
    void createHandles();
    void confirmHandles();

    // ===== undo and redo (undo_redo.cpp) =====
    void addPointToUndoStack(ActionType actionType, std::optional<int> pointIndex,
                             DrawPointRef point, std::optional<qint64> pointId,
                             DrawPointRef previousPoint);
    void addLayerToUndoStack(ActionType actionType, std::optional<int> layerIndex,
                             LayerRef previousLayer, LayerRef layer);
    void onUndoClick();
    void onRedoClick();

    // ===== layers (layer_operations.cpp) =====
    void handleLayerChange(const LayerRef& layer);
    void updatePointsWithLayerData(const LayerRef& layer);
    void restoreLayerSnapshot(const LayerRef& snapshot, std::optional<int> index);
    void dropRecordsOfVanishedLayers(std::deque<PointAction>& queue);
    void deleteLayer(bool isFromUndo = false);
    // Asks for "empty" or a ready-made shape and adds it.
    void handleLayerAdd();
    // Inserts `copy` above the selected layer under a new id, selects it, records LAYER_ADD.
    void duplicateLayer(const LayerRef& copy);
    // The layers panel's duplicate button: a deep copy of the selected layer named + " Copy".
    void duplicateSelectedLayer();
    // true: one place later in painting order (up in the panel).
    void moveLayer(bool up);
    // The panel changed a layer's name or visibility.
    void handleLayerUpdate(const LayerRef& layer);
    // The first layer of the shape file "assets/shapes/<name>.vtn" under assetRoot, or nothing.
    LayerRef loadShapeLayer(const QString& name) const;

    // ===== symmetric drawing (symmetry.cpp) =====
    // `layer` names the record to take name, visibility and gradient from (default: selected).
    void reflectPoints(const LayerRef& layer = nullptr);
    void mapReflectionLayerPositions();
    QPointF mirrorOffset(QPointF p) const;
    // The "Symmetric Draw" switch.
    void onSymmetricDrawSwitch(bool on);
    // Asks for the axis; starts on a new empty layer with grid snapping on.
    void startSymmetricDraw();
    // "Symmetry Done": asks, then merges the mirror copies into the layers.
    void endSymmetricDraw();
    void mergeLayers();
    // The drawing area for `axis` on the current canvas: a half, or the whole canvas for "N".
    QRectF drawingAreaFor(const QString& axis) const;

    // ===== transform box (transform_box.cpp); corners as getRectPoints gives them =====
    static QString getScaleIcon(QPointF corner, const QRectF& box);
    QString getScaleIcon(QPointF corner) const { return getScaleIcon(corner, selectedLayerBounds); }
    void onScaleGripDragStart(QPointF corner);
    // `pointer` in window coordinates: only its motion between steps matters.
    void onScaleGripDragUpdate(QPointF pointer);
    // Drag end and drag cancel.
    void onScaleGripDragEnd();
    void movePointOnScale(QPointF pointer, bool pathIsOpen);

    // ===== canvas input (canvas_input.cpp); positions in canvas coordinates =====
    bool pathOpen() const;
    double gripSize() const;
    QPointF alignmentFor(QPointF canvasPosition) const;
    EditorCursor getMouseCursor() const;
    bool isPressed(EditorKey key) const;

    void onCanvasTap(QPointF position);
    void onPointGripTap(const DrawPointRef& point);
    void onPointGripDragStart(const DrawPointRef& point);
    void onPointGripDragUpdate(const DrawPointRef& point, QPointF delta);
    void onPointGripDragEnd(const DrawPointRef& point);
    void onHandleGripDragStart(const HandlePointRef& handle);
    void onHandleGripDragUpdate(const HandlePointRef& handle, QPointF delta);
    void onHandleGripDragEnd(const HandlePointRef& handle);
    void onCanvasDragStart();
    void onCanvasDragUpdate(QPointF delta);
    void onCanvasDragEnd();
    // `scrollY` is the vertical scroll amount: negative for wheel up.
    void onPointerScroll(QPointF position, double scrollY);
    // A pointer move with a button held.
    void onPointerMoveWithButton(QPointF position);
    void onKeyEvent(EditorKey key, KeyEventType type);

    // ===== menu actions (menu_actions.cpp) =====
    void handleUpperMenuItemClick(int upperMenuActionID, const QVariant& data = QVariant());
    void handleButtonAction(int value);
    // Asks, then leaves one empty "Layer 1" and no history.
    void clearCanvas();
    // The width slider: rounded to two decimals, stored, reported with code 8.
    void onStrokeWidthSlider(double value);
    // The box next to the slider: the stroke width dialog, then code 8 whatever its outcome.
    void onStrokeWidthBoxClick();
    // The gradient drop-down: the editor of the chosen kind on a copy of the layer's gradient,
    // then code 10. Refused (and nothing opened or changed) during symmetric drawing.
    void onGradientTypeChosen(VTGradientType type);
    // The "Config" entry: the configuration dialog, a returned configuration installed.
    void onConfigClick();
    void toggleLayersPanel();
    void toggleGrid();
    void setGridSnapping(bool on);
    bool isRightMenuEntryDisabled(RightMenuEntry entry) const;
    // The project-name field: every edit marks it; "Update" commits the trimmed text.
    void onProjectNameChanged(const QString& text);
    void onProjectNameUpdate();

    // ===== project files (project_files.cpp) =====
    // Saves the project: into Projects/ on Windows, through the save dialog elsewhere.
    void writeVTNFile(const LayerList& fileLayers, const VTConfig& config,
                      const LayerList& reflections, const QString& axis);
    // The open dialog and the reader; nothing when cancelled or unreadable.
    std::optional<VTNDocument> openVTNFile();
    // "Open": asks, reads, and replaces the drawing, or reports a corrupt file.
    void openFile();
    // A project map from the cloud. On failure returns false (with the reason) and changes
    // nothing; handing the map on to the cloud service is the caller's part.
    bool openFileDataOnCanvas(const ordered_json& project, QString* error = nullptr);
    // Makes a loaded layer the selected one and appends it; a layer without points is skipped.
    void recreateLayerFromOpenedFile(const LayerRef& layer);
    // Installs a configuration; without one, a new project on a fresh configuration.
    void setVTConfig(const std::optional<VTConfig>& newConfig = std::nullopt);

signals:
    // The screen must be rebuilt from the state.
    void changed();

private:
    // Collects the rebuild requests of one operation, however deeply nested, into one signal.
    class Operation {
    public:
        explicit Operation(LandingPageState& state) : state_(state) { ++state_.operationDepth_; }
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        LandingPageState& state_;
    };

    void rebuild();
    LayerRef newEmptyLayer(qint64 id, const QString& name, PointListRef points,
                           HandleListRef handles) const;
    int indexOfPointId(qint64 id) const;
    void relinkHandles(const DrawPointRef& point);
    void applyPointRecord(const PointAction& record, bool isUndo, int index);
    // Undo of a deleted first point, redo of an added one: in front again, closing the path
    // through it where the path has a closing copy.
    void putBackFirstPoint(const DrawPointRef& first);
    // The selection after undo or redo: the point now at index i, never a closing copy.
    void selectAfterHistoryStep(int i);
    void replaceClosingPoint(const DrawPointRef& first);
    // Replaces the drawing by a read document; `emptyLayerKeepsPoints` decides what the one
    // layer of a project without points holds (the cloud flow keeps the current points).
    void installDocument(const VTNDocument& document, bool emptyLayerKeepsPoints);
    QString projectsDirectory() const;

    EditorHost& host_;
    int operationDepth_ = 0;
    bool rebuildPending_ = false;
};

// The handle records of a path that was copied without its records (VTLayer::clone makes one
// per stored offset pair): one pair per smooth point, none for the closing copy, which follows
// the first point, nor for a corner that keeps the offsets of its former handles.
HandleListRef handleRecordsFor(const PointList& points);

// Copies of `points` and of `handles`, with every handle copy referring to the copy of its own
// point, so the copied layer still edits as one piece.
std::pair<PointListRef, HandleListRef> copyPointsAndHandles(const PointList& points,
                                                            const HandleList& handles);

}  // namespace vtn
