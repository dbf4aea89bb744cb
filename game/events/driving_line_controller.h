#pragma once
// DrivingLineController: guides the driver along an authored line. Its child
// marker objects are the line; the path samples and chevron slots built from
// them (driving_line_path.h) are its input at run time. Each frame it follows
// the burnout controller's car and shows either a short run of pooled
// chevrons ahead of the car (chevron mode) or a dashed road strip from the car
// onward (strip mode). It can hold the driver to the line, hides itself after
// 3 s off the line and takes it up again when the car comes back.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/plane.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "game/events/driving_line_path.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

class GameStatus;

struct DisplaySettings {
    bool dontSkipAhead = false;          // forward-only search window
    bool enforceDrivingLine = false;     // progress may only advance in steps
    int chevronMaxSkipCount = 10;
    int displayDistance = 80;            // strip: samples shown, in coarse steps
    int maxSkipDistance = 0;             // strip: forward window; 0 or less means displayDistance
    float startDistance = 10;            // strip: look-ahead from the car
    float maxDistance = 15;              // farthest a candidate may be
    float heightOffset = 0.1f;
    bool controlScoreRatioByDistance = false;
    bool onlyScoreMovingForward = false;  // not read
    float minDistanceFromLine = 3;        // not read
    float maxDistanceFromLine = 5;
    float markerSeperation = 20;          // not read
    int chevonDisplayCount = 15;          // chevrons shown at once
    bool dontShowChevrons = false;
    bool fadeCloseToCamera = false;
    engine::Color chevronColor{0.5f, 0.5f, 0.5f, 1};
    float maxOpacity = 0.5f, minOpacity = 0;
    float maxCameraDistance = 12, minCameraDistance = 5;
    bool updateColor = false;
};
void EngineDescribeRecord(engine::RecordRegistrar<DisplaySettings>& record);

struct DrivingLineSettings {
    bool looping = false;
    int loopPoint = 0;                   // marker where a looping line starts over
    int loopPathPoint = 0;               // set by path building
    int lodResolution = 20;              // samples per coarse step
    float resolution = 0.1f;             // path units per sample
    float roadWidth = 0.5f;
    int highLodDrawDistance = 10;        // strip: coarse steps drawn at full detail
    int chevronSpacing = 100;            // samples per chevron slot
    int chevronLoop = 0;                 // set by path building
    bool setMaxRaycastHeight = false;
    float maxRaycastHeight = 2;
};
void EngineDescribeRecord(engine::RecordRegistrar<DrivingLineSettings>& record);

struct MeshGeneratorSettings {
    engine::Ref<engine::GameObject> meshObj;
    engine::Ref<engine::MeshFilter> meshFilter;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::string lineMaterial;            // material key
    float width = 3;
    int spacing = 50;                    // samples per vertex pair
    float heightOffset = 5;
};

struct EditNodeControls {
    float minDistance = 2.5f;            // pick radius
    bool enabled = false, mouseHold = false, isHighlight = false, isLocked = false;
    float yPos = 0;                      // height of a node dropped where no ground was hit
    int highlightNode = -1, lockedNode = -1;
    int lockedSelectNodePoint = -1;      // -1 none, 0 the node, 1 its left handle, 2 its right handle
    engine::Vec3 mousePos, nodeOrigin;
    engine::Plane zeroPlane;
};

struct ChevronPoolEntry {
    bool isActive = false;               // placed and shown
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> material;
    bool isBusy = false;                 // bound to a slot
};

class DrivingLineController final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;
    static constexpr float kOffLineSeconds = 3;
    static constexpr float kStartingLineDistance = 10;

    Ref<GameStatus> gameStatus;
    std::string lineMarkerTemplate;      // resource key of one chevron object
    std::string chevronMaterial;         // optional material key, copied per pool entry
    float markerLength = 1;
    int skipMarkerCount = 2;
    bool useTemplateMarkers = false;     // true: chevrons; false: road strip
    DisplaySettings displaySettings;
    DrivingLineSettings lineSettings;
    std::vector<driving_line::PathGizmo> rawMarkers;
    std::vector<driving_line::InternalPathMarkers> pathMarkers;
    std::vector<driving_line::InternalChevronMarkers> chevronMarkers;
    EditNodeControls nodeEditor;
    bool allowLoopAround = false;
    MeshGeneratorSettings meshGenerator;
    bool hasLoadedStartup = false;
    Ref<engine::Transform> car;
    std::vector<ChevronPoolEntry> markers;
    std::vector<engine::Vec3> vertices;
    std::vector<int> tris;
    std::vector<engine::Vec2> uvs;
    std::shared_ptr<engine::Mesh> roadMesh;
    engine::Vec3 offset, startPosition;
    bool meshRendered = false, blockHomeLoop = false, roundComplete = false, stopUpdatingMesh = false,
         forceReset = false, passedLoopPoint = false, movedFromStartingLine = false, showMarkerLine = false,
         reaquireLine = false;
    float maxSquaredDistance = 0;
    float timeOffMarker = 0;             // seconds without a chevron candidate
    float maxFadeDistance = 0, minFadeDistance = 0, originMaxFade = 0, originMinFade = 0;
    int pathIndex = 0;                   // chevron slot or strip sample; -1 none
    int lastGoodIndex = 0;
    int maxPathIndexReached = 0;
    Ref<engine::Transform> player;
    Ref<engine::Transform> markerParent;   // parent of debug spheres
    engine::Vec3 nodeDebugPos;
    bool debugShowTrackSegment = false;   // the node editor picks only markers in the segment below
    int debugStartIndex = 0, debugEndIndex = 0;
    float maxMarkerDistance = 0, checkMarkerDistance = 0;
    int closestMarkerIndex = -1;

    void Start() override;
    void Update() override;              // the frame step
    void LateUpdate() override;          // the fade step, after every frame step

    void Reset();
    void ResetPath();
    void HideChevrons();
    bool HasReachedEnd(int chevronIndex) const;
    std::pair<engine::Vec3, engine::Quat> FindResetPosition() const;
    int GetClosestMarker(engine::Vec3 p);
    void Cleanup() { hasLoadedStartup = false; }

    // Authoring: the marker list from the children, ground snapping, the path.
    void RefreshMarkerList();
    void RebuildMarkerList();
    void RecalculatePathMarks();
    void CheckMarkerSettings();
    void GroundPoints();
    void BuildDrivingPath();
    void GenerateTotalMesh();
    engine::GameObject* CreateMarker(engine::Vec3 point, int id);

    // Node editor, fed by the pointer: pick, lock and drag markers and their handles.
    void SetEditNodes();
    void SetMousePosition(engine::Vec3 origin, engine::Vec3 direction);
    void MouseClick();
    void MouseRelease() { nodeEditor.mouseHold = false; }
    void DragNode();
    void CancelDragNode();
    static engine::Vec3 GetGroundPoint(engine::Vec3 p) { return {p.x, 0, p.z}; }

    // One chevron step for a car at `position` heading `forward`.
    void ChevronStep(engine::Vec3 position, engine::Vec3 forward, bool onStartingLine, float dt);
    // One strip step for the point `q` ahead of the car.
    void StripStep(engine::Vec3 q);
    void ClearStrip();
    int FreePoolEntries() const;

private:
    void SetUpPool();
    engine::Vec3 SelectedValue() const;
    void SetSelectedValue(engine::Vec3 value);
    void RenderChevrons();
    void BuildStrip(int from);
    void AddRun(int start, int end, int step, int& counter);
    float RayHeight() const { return lineSettings.setMaxRaycastHeight ? lineSettings.maxRaycastHeight : 100; }
};
