/*
 * Converts a recorded run to bytes and back, and keeps those bytes in a file. The layout exists
 * only as the order of calls in EncodeGhost and DecodeGhost and as the size constants, so a new
 * field has to go into all three. DecodeGhost checks checksum, version and length before it
 * allocates frames, and the field readers rely on that length check because they test no bounds
 * themselves.
 */
#include "game/events/ghost_frame_data.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// Has to change with the layout, since DecodeGhost accepts no other value.
constexpr std::uint32_t kVersion = 1;
constexpr char kMagic[4] = {'G', 'H', 'S', 'T'};
// Far more than any run; bounds the allocation a damaged count could ask for.
constexpr std::uint32_t kMaxFrames = 1u << 22;
constexpr std::size_t kFloatsPerWheel = 3 + 4 + 2;
// 4 + 9 * 4 + 2 = 42 bytes: the position slot, nine floats and two one-byte flags.
constexpr std::size_t kWheelBytes = 4 + kFloatsPerWheel * 4 + 2;
constexpr std::size_t kCarBytes = (3 + 4 + 3 + 3 + 2) * 4 + 4 + (1 + 5) * 4;
// 4 + 88 + 4 * 42 + 4 = 264 bytes, so a file with one frame has 12 + 264 + 4 = 280.
constexpr std::size_t kFrameBytes = 4 + kCarBytes + 4 * kWheelBytes + 4;
constexpr std::size_t kHeaderBytes = 4 + 4 + 4;

std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void U32(std::uint32_t v) {
        // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void B(bool v) { bytes.push_back(v ? 1 : 0); }
    void V(engine::Vec3 v) { F(v.x), F(v.y), F(v.z); }
    void Q(engine::Quat q) { F(q.x), F(q.y), F(q.z), F(q.w); }
};

class Reader {
public:
    Reader(const std::vector<std::uint8_t>& b, std::size_t frame) : bytes_(b), frame_(frame) {}
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F() {
        const float v = std::bit_cast<float>(U32());
        // One NaN or infinity would spread into the poses blended from it, so the file is refused
        // here and the frame named.
        if (!std::isfinite(v)) throw GhostFileError("ghost frame " + std::to_string(frame_) + " holds a non-finite number");
        return v;
    }
    bool B() {
        const std::uint8_t v = bytes_[at_++];
        if (v > 1) throw GhostFileError("ghost frame " + std::to_string(frame_) + " holds a flag that is not 0 or 1");
        return v == 1;
    }
    engine::Vec3 V() {
        // Separate declarators run in order, so x is read first; as arguments of a function call
        // the three reads could happen in any order.
        const float x = F(), y = F(), z = F();
        return {x, y, z};
    }
    engine::Quat Q() {
        const float x = F(), y = F(), z = F(), w = F();
        return {x, y, z, w};
    }
    void Seek(std::size_t at) { at_ = at; }
    void SetFrame(std::size_t frame) { frame_ = frame; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
    std::size_t frame_;
};

}  // namespace

std::vector<std::uint8_t> EncodeGhost(const std::vector<GhostFrameData>& frames) {
    Writer w;
    w.bytes.reserve(kHeaderBytes + frames.size() * kFrameBytes + 4);
    w.bytes.insert(w.bytes.end(), std::begin(kMagic), std::end(kMagic));
    w.U32(kVersion);
    w.U32(static_cast<std::uint32_t>(frames.size()));
    for (const GhostFrameData& f : frames) {
        w.F(f.timeSinceDelta);
        const ObjectFrameData& c = f.car;
        w.V(c.position), w.Q(c.rotation), w.V(c.velocity), w.V(c.angularVelocity);
        w.F(c.steering), w.F(c.angle), w.I32(c.gear), w.F(c.rpm);
        w.F(c.forwardRoll), w.F(c.sidewaysRoll), w.F(c.throttle), w.F(c.brakes), w.F(c.handbrake);
        for (const WheelFrameData& wh : f.wheels) {
            w.I32(wh.position), w.F(wh.x), w.F(wh.y), w.F(wh.z), w.Q(wh.rotation);
            w.B(wh.smoke), w.F(wh.smokeEmission), w.F(wh.smokeAlpha), w.B(wh.skid);
        }
        w.F(f.rpm);
    }
    // The hash is computed before U32 appends its own four bytes, so it covers all that precedes
    // it.
    w.U32(Fnv1a(w.bytes.data(), w.bytes.size()));
    return std::move(w.bytes);
}

std::vector<GhostFrameData> DecodeGhost(const std::vector<std::uint8_t>& bytes) {
    // Sixteen bytes is the smallest file, one with no frames. The size test comes first so that
    // memcmp and the subtraction below stay in range.
    if (bytes.size() < kHeaderBytes + 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        throw GhostFileError("not a ghost file");
    const std::size_t body = bytes.size() - 4;
    Reader r(bytes, 0);
    r.Seek(body);
    if (r.U32() != Fnv1a(bytes.data(), body)) throw GhostFileError("ghost file is damaged (checksum mismatch)");
    r.Seek(4);
    if (const std::uint32_t version = r.U32(); version != kVersion)
        throw GhostFileError("ghost file version " + std::to_string(version) + " is not supported");
    const std::uint32_t count = r.U32();
    // Ten frames need 12 + 2640 = 2652 bytes before the checksum. The count is widened before
    // multiplying, so the product does not wrap in 32 bits, and an exact match means the reads
    // below end right at the checksum.
    if (count > kMaxFrames || body != kHeaderBytes + std::size_t{count} * kFrameBytes)
        throw GhostFileError("ghost file length does not match its frame count");
    std::vector<GhostFrameData> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        r.SetFrame(i);
        GhostFrameData& f = frames[i];
        f.timeSinceDelta = r.F();
        // Zero is allowed, and GhostPlayer::LerpPositions handles it.
        if (f.timeSinceDelta < 0) throw GhostFileError("ghost frame " + std::to_string(i) + " goes back in time");
        ObjectFrameData& c = f.car;
        // The comma operator runs left to right, which keeps these reads in the order EncodeGhost
        // wrote them.
        c.position = r.V(), c.rotation = r.Q(), c.velocity = r.V(), c.angularVelocity = r.V();
        c.steering = r.F(), c.angle = r.F(), c.gear = r.I32(), c.rpm = r.F();
        c.forwardRoll = r.F(), c.sidewaysRoll = r.F(), c.throttle = r.F(), c.brakes = r.F(), c.handbrake = r.F();
        for (WheelFrameData& wh : f.wheels) {
            wh.position = r.I32(), wh.x = r.F(), wh.y = r.F(), wh.z = r.F(), wh.rotation = r.Q();
            wh.smoke = r.B(), wh.smokeEmission = r.F(), wh.smokeAlpha = r.F(), wh.skid = r.B();
        }
        f.rpm = r.F();
    }
    return frames;
}

void SaveGhost(const std::filesystem::path& path, const std::vector<GhostFrameData>& frames) {
    const std::vector<std::uint8_t> bytes = EncodeGhost(frames);
    std::filesystem::path temp = path;
    // Only the name changes, not the folder, so the rename does not have to move data between file
    // systems.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows in the stream state before the old file
        // is replaced.
        out.close();
        if (!out) throw GhostFileError("cannot write ghost file " + temp.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw GhostFileError("cannot replace ghost file " + path.string());
    }
}

std::vector<GhostFrameData> LoadGhost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GhostFileError("cannot open ghost file " + path.string());
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which DecodeGhost refuses.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeGhost(bytes);
}
