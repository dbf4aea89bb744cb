/*
 * Turns a recorded drive into evenly spaced, named markers and moves such lines to and from JSON
 * text. MarkersFromDrive cuts a looping drive where LoopClosesAt finds it back at its start, steps
 * along the rest, and names each spot by how sharply the line turns there. Distances and turns are
 * measured on the ground plane, while the positions keep their height. DecodeLineFile checks each
 * field it reads and reports bad input as LineFileError, and SaveLineFile replaces the target only
 * after the full text has been written.
 */
#include "game/events/driving_line_recording.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace driving_line {

namespace {

engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

// The _S suffix is how a straight marker is told apart, as in Marker03_S. The longest possible
// index still fits the buffer.
std::string MarkerName(std::size_t i, bool straight) {
    char name[32];
    std::snprintf(name, sizeof name, "Marker%02zu%s", i, straight ? "_S" : "");
    return name;
}

// The turn between the legs a -> b and b -> c on the ground plane, degrees.
float TurnDegrees(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c) {
    const engine::Vec3 in = Flat(b - a), out = Flat(c - b);
    // A leg this short has no usable direction, so the turn counts as zero.
    if (in.sqrMagnitude() < 1e-8f || out.sqrMagnitude() < 1e-8f) return 0;
    return std::fabs(engine::Vec3::SignedAngle(in, out, engine::Vec3::up));
}

}  // namespace

int LoopClosesAt(const std::vector<engine::Vec3>& path, const RecordingRules& rules) {
    float travelled = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        travelled += engine::Vec3::Distance(Flat(path[i]), Flat(path[i - 1]));
        // The minimum length keeps the first points, which are still close to the start, from
        // closing the loop at once. With a spacing of 5 and a minimum of 50, passing the start
        // after 30 is ignored.
        if (travelled > rules.minLoopLength &&
            engine::Vec3::Distance(Flat(path[i]), Flat(path.front())) < rules.spacing)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<RecordedMarker> MarkersFromDrive(const std::vector<engine::Vec3>& path, const RecordingRules& rules) {
    // Written as a negation so that a NaN spacing is refused along with zero and negative ones.
    if (path.size() < 2 || !(rules.spacing > 0)) return {};
    std::size_t end = path.size();
    if (rules.looping)
        if (const int closes = LoopClosesAt(path, rules); closes > 0) end = static_cast<std::size_t>(closes);
    // A point every `spacing` metres along the drive, the first at its start.
    std::vector<engine::Vec3> spots{path.front()};
    float along = 0;
    for (std::size_t i = 1; i < end; ++i) {
        const engine::Vec3 a = path[i - 1], b = path[i];
        float leg = engine::Vec3::Distance(Flat(a), Flat(b));
        engine::Vec3 from = a;
        // along is the distance covered since the last spot. With a spacing of 10, an along of 4
        // and a leg of 18, t is 6 / 18, which puts a spot 6 into the leg; the 12 left give another
        // after 10, and 2 carry over. One long leg can thus yield several spots.
        while (leg > 0 && along + leg >= rules.spacing) {
            const float t = (rules.spacing - along) / leg;
            from = from + (b - from) * t;
            spots.push_back(from);
            leg = engine::Vec3::Distance(Flat(from), Flat(b));
            along = 0;
        }
        along += leg;
    }
    // A non-looping line ends where the drive ended; a looping one closes on its first marker.
    if (!rules.looping && along > rules.spacing * 0.25f) spots.push_back(path[end - 1]);
    // A last spot almost on top of the first would leave a tiny closing segment. With a spacing of
    // 10, one that lies 4 from the start is dropped.
    if (rules.looping && spots.size() > 2 &&
        engine::Vec3::Distance(Flat(spots.back()), Flat(spots.front())) < rules.spacing * 0.5f)
        spots.pop_back();

    std::vector<RecordedMarker> markers;
    const std::size_t n = spots.size();
    for (std::size_t i = 0; i < n; ++i) {
        bool straight;
        // On a loop the neighbours wrap, so the first and last spots have a real turn to measure.
        // The ends of an open line have just one leg and count as straight.
        if (rules.looping && n > 2) straight = TurnDegrees(spots[(i + n - 1) % n], spots[i], spots[(i + 1) % n]) < rules.straightDegrees;
        else if (i == 0 || i + 1 == n) straight = true;
        else straight = TurnDegrees(spots[i - 1], spots[i], spots[i + 1]) < rules.straightDegrees;
        markers.push_back({MarkerName(i, straight), spots[i]});
    }
    return markers;
}

// The ordered JSON type writes keys in the order they are set here, so the same line gives the
// same text.
std::string EncodeLineFile(const LineFile& line) {
    nlohmann::ordered_json j;
    j["name"] = line.name;
    j["scene"] = line.scene;
    j["looping"] = line.looping;
    nlohmann::ordered_json markers = nlohmann::ordered_json::array();
    for (const RecordedMarker& m : line.markers) {
        // Rounding in double gives short decimals: 1.2345678f is written as 1.235 instead of the
        // float's long expansion.
        const auto r = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
        markers.push_back({{"name", m.name}, {"position", {r(m.position.x), r(m.position.y), r(m.position.z)}}});
    }
    j["markers"] = markers;
    return j.dump(2) + "\n";
}

LineFile DecodeLineFile(const std::string& text) {
    // With exceptions switched off, a syntax error yields a discarded value, which becomes a
    // LineFileError like the other failures.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw LineFileError("not a JSON object");
    LineFile line;
    const auto string = [&](const char* key) {
        // The contains test has to come first, because operator[] on a const object must not be
        // given an absent key.
        if (!j.contains(key) || !j[key].is_string()) throw LineFileError(std::string("/") + key + ": expected a string");
        return j[key].get<std::string>();
    };
    line.name = string("name");
    line.scene = string("scene");
    if (!j.contains("looping") || !j["looping"].is_boolean()) throw LineFileError("/looping: expected true or false");
    line.looping = j["looping"].get<bool>();
    if (!j.contains("markers") || !j["markers"].is_array()) throw LineFileError("/markers: expected a list");
    for (std::size_t i = 0; i < j["markers"].size(); ++i) {
        const nlohmann::json& m = j["markers"][i];
        const std::string where = "/markers/" + std::to_string(i);
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string() || m["name"].get<std::string>().empty() ||
            m["name"].get<std::string>().find('/') != std::string::npos)
            throw LineFileError(where + "/name: expected a marker name without \"/\"");
        if (!m.contains("position") || !m["position"].is_array() || m["position"].size() != 3)
            throw LineFileError(where + "/position: expected [x, y, z]");
        engine::Vec3 p;
        float* c[] = {&p.x, &p.y, &p.z};
        for (std::size_t k = 0; k < 3; ++k) {
            if (!m["position"][k].is_number()) throw LineFileError(where + "/position: expected [x, y, z]");
            *c[k] = m["position"][k].get<float>();
            // JSON has no literal for infinity, but a number such as 1e300 is too large for a
            // float and is refused here.
            if (!std::isfinite(*c[k])) throw LineFileError(where + "/position: not a finite number");
        }
        line.markers.push_back({m["name"].get<std::string>(), p});
    }
    if (line.markers.size() < 2) throw LineFileError("/markers: a line needs two markers at least");
    return line;
}

// Writes to a neighbouring .tmp file and renames it over the target, so a failed write leaves the
// old file whole. The inner block closes the stream before the rename, since Windows can refuse to
// move an open file.
void SaveLineFile(const std::filesystem::path& path, const LineFile& line) {
    const std::string text = EncodeLineFile(line);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // The stream keeps its error state, so this one test also catches a failed open or a
        // failed write.
        if (!out.flush()) throw LineFileError("cannot write " + temp.string());
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        throw LineFileError("cannot replace " + path.string());
    }
}

}  // namespace driving_line
