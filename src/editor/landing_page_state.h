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

class QPainter;

namespace vtn {

class LandingPageState : public QObject {
    Q_OBJECT

public:
    static constexpr int kUndoLimit = 20;
    static constexpr double kDesktopScaleStep = 0.001;
    static constexpr int kMoveTool = 1;
    static constexpr int kPenTool = 2;

    // The host must outlive the state.
    explicit LandingPageState(EditorHost& host, QObject* parent = nullptr);

    EditorHost& host() const { return host_; }

    // --- screen and service flags ---
    bool isConnected = false;
    bool isProjectSaved = true;
    bool isProjectNameEdited = false;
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
    void deleteLayer(bool isFromUndo = false);

    // ===== symmetric drawing (symmetry.cpp) =====
    // `layer` names the record to take name, visibility and gradient from (default: selected).
    void reflectPoints(const LayerRef& layer = nullptr);
    void mapReflectionLayerPositions();
    QPointF mirrorOffset(QPointF p) const;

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
    void replaceClosingPoint(const DrawPointRef& first);

    EditorHost& host_;
    int operationDepth_ = 0;
    bool rebuildPending_ = false;
};

// Copies of `points` and of `handles`, with every handle copy referring to the copy of its own
// point, so the copied layer still edits as one piece.
std::pair<PointListRef, HandleListRef> copyPointsAndHandles(const PointList& points,
                                                            const HandleList& handles);

}  // namespace vtn
