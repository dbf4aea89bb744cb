#pragma once
// Driving-line recording: turns the path a car drove into the marker chain a
// DrivingLineController builds its guide from, and writes and reads that chain
// as a line file ("content/lines/<name>.json") that the scene generators place
// under a guide.
//
// Markers fall every `spacing` metres of the drive; a marker whose incoming
// and outgoing legs turn by less than `straightDegrees` is a straight marker
// (its name carries "_S"). A looping line ends where the drive came back within
// `spacing` of its first marker.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace driving_line {

struct RecordingRules {
    float spacing = 6;            // metres of drive between markers
    float straightDegrees = 4;    // a turn below this is straight
    bool looping = false;
    float minLoopLength = 30;     // metres driven before the drive may close a loop
};

struct RecordedMarker {
    std::string name;             // "Marker07", or "Marker07_S" for a straight one
    engine::Vec3 position;
};

struct LineFile {
    std::string name;             // the line's own name
    std::string scene;            // where it was driven
    bool looping = false;
    std::vector<RecordedMarker> markers;
};

class LineFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The markers of a drive, in driving order. Fewer than two points give none.
std::vector<RecordedMarker> MarkersFromDrive(const std::vector<engine::Vec3>& path, const RecordingRules& rules);

// The index of the first point at which a drive has come back to its start
// (after minLoopLength metres), or -1 when it never does.
int LoopClosesAt(const std::vector<engine::Vec3>& path, const RecordingRules& rules);

std::string EncodeLineFile(const LineFile& line);
// Throws LineFileError naming what is wrong.
LineFile DecodeLineFile(const std::string& text);
// Writes beside the target and renames, so a failed write leaves the old file whole.
void SaveLineFile(const std::filesystem::path& path, const LineFile& line);

}  // namespace driving_line
