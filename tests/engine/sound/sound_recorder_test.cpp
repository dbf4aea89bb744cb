// Recording the mix: the files hold what was mixed, frame by frame on the engine's
// clock, and each part lines up with the mix from its first sound on.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/sound/sdl_sound.h"
#include "engine/sound/sound_recorder.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

// Root mean square over all channels between two times in seconds. At 1000 Hz in stereo, 0.1 to
// 0.2 covers frames 100 to 199, which are the values 200 to 399 of the interleaved data.
float Rms(const AudioClip& clip, float from, float to) {
    const int a = static_cast<int>(from * static_cast<float>(clip.frequency()));
    // A window that runs past the end is cut to the clip's length, so the loop stays inside the
    // data.
    const int b = std::min(clip.samples(), static_cast<int>(to * static_cast<float>(clip.frequency())));
    double sum = 0;
    std::span<const float> d = clip.data();
    for (int i = a * clip.channels(); i < b * clip.channels(); ++i) sum += d[static_cast<std::size_t>(i)] * d[static_cast<std::size_t>(i)];
    // An empty window gives 0, which avoids dividing by zero.
    return b > a ? static_cast<float>(std::sqrt(sum / ((b - a) * clip.channels()))) : 0.0f;
}

TEST(SoundRecorder, WritesTheMixAndItsPartsInStep) {
    testing_support::TempFolder folder;
    const auto path = folder.path() / "take.wav";
    {
        sound::SoundRecorder rec(path, 1000);
        ASSERT_TRUE(rec.ok());
        // Samples are interleaved stereo, so 200 values are 100 frames, or 0.1 s at this rate.
        // That is why the checks below step in tenths of a second.
        std::vector<float> block(200, 0.5f), part(200, -0.25f), loud(200, 3.0f);
        rec.AddMix(block);                      // 100 frames, no part yet
        rec.AddMix(loud);                       // limited to full scale
        // A part belongs to the block mixed just before it, so the call has to come between the
        // second and third AddMix. Moving it would shift the part against the mix.
        rec.AddPart("engine", part);            // in from the second block
        rec.AddMix(block);                      // the part is silent in the third
        // The files are read back below, so they have to be finished first.
        ASSERT_TRUE(rec.Close()) << rec.error();
    }
    auto mix = AudioClip::LoadFile(path.string());
    auto engine = AudioClip::LoadFile((folder.path() / "take.engine.wav").string());
    ASSERT_TRUE(mix && engine);
    EXPECT_EQ(mix->channels(), 2);
    EXPECT_EQ(mix->frequency(), 1000);
    EXPECT_EQ(mix->samples(), 300);
    EXPECT_EQ(engine->samples(), 300) << "a part runs as long as the mix";
    EXPECT_NEAR(Rms(*mix, 0, 0.1f), 0.5f, 1e-3f);
    // The second block was fed at 3.0 and is held at 1.0 in the file.
    EXPECT_NEAR(Rms(*mix, 0.1f, 0.2f), 1.0f, 1e-3f);
    EXPECT_NEAR(Rms(*engine, 0, 0.1f), 0, 1e-6f) << "silent before it first sounds";
    // Squaring drops the sign, so the part's constant -0.25 measures as 0.25.
    EXPECT_NEAR(Rms(*engine, 0.1f, 0.2f), 0.25f, 1e-3f);
    EXPECT_NEAR(Rms(*engine, 0.2f, 0.3f), 0, 1e-6f);
}

TEST(SoundRecorder, AFileThatCannotBeWrittenIsReported) {
    testing_support::TempFolder folder;
    // The parent folders do not exist, and the recorder reports that instead of creating them. The
    // same failure inside SdlSound leaves the object usable, with the reason in its error text.
    sound::SoundRecorder rec(folder.path() / "no" / "such" / "folder.wav", 44100);
    EXPECT_FALSE(rec.ok());
    EXPECT_NE(rec.error().find("cannot write"), std::string::npos);
    sound::SdlSound sound(sound::SoundDef{.device = false, .record = folder.path() / "no" / "x.wav"});
    EXPECT_FALSE(sound.recording());
    EXPECT_NE(sound.error().find("no recording"), std::string::npos);
}

TEST(SoundRecorder, PartsAreNamedForTheirFiles) {
    // Engine voices share one part whatever their clip is called, while the other kinds keep the
    // clip's name.
    EXPECT_EQ(sound::PartName(VoiceKind::Engine, "V8Big_Low"), "engine");
    EXPECT_EQ(sound::PartName(VoiceKind::Source, "CrowdMid"), "CrowdMid");
    EXPECT_EQ(sound::PartName(VoiceKind::Music, "Ambient"), "Ambient");
    // The dots, the slash and the space each become an underscore, so a clip name cannot lead the
    // part's file into another folder. An empty name gets a fixed word in its place.
    EXPECT_EQ(sound::PartName(VoiceKind::Source, "../a b"), "___a_b");
    EXPECT_EQ(sound::PartName(VoiceKind::Source, ""), "unnamed");
}

// Without a sound card: the engine note and a bed of ambience are mixed on the
// frames' clock for the recording alone, the engine on a part of its own.
TEST(SoundRecorder, ARunWithoutADeviceRecordsOnTheFrameClock) {
    testing_support::TempFolder folder;
    const auto path = folder.path() / "run.wav";
    {
        // Every frame counts as 1/60 s however quickly it runs, so 60 frames record one second.
        Engine engine(EngineSettings{.fixedFrameTime = 1.0f / 60.0f});
        auto& sound = engine.AddSubsystem<sound::SdlSound>(sound::SdlSound::kSubsystemOrder,
                                                           sound::SoundDef{.device = false, .record = path});
        ASSERT_TRUE(sound.recording()) << sound.error();
        EXPECT_FALSE(sound.ok()) << "no device was asked for";
        const char* keys[] = {"T/Idle", "T/Low", "T/Med", "T/High", "T/Max"};
        for (const char* k : keys) AudioSystem::Get().clips().Add(k, AudioClip::Synthesize(k, 1, 110));
        AudioSystem::Get().clips().Add("T/Bed", AudioClip::Synthesize("Bed", 1, 300, 22050, 0.2f));
        auto* bed = GameObject::Create("Bed")->AddComponent<AudioSource>();
        bed->clip = "T/Bed";
        bed->loop = true;
        bed->Play();
        // The bed plays alone for the first second. The car is created only afterwards, so its
        // part must be filled with silence up to that point to line up with the mix.
        engine.RunFrames(60);
        auto* car = GameObject::Create("Car")->AddComponent<EngineSoundPlayer>();
        car->idleClip = "T/Idle", car->lowOnClip = "T/Low", car->medOnClip = "T/Med";
        car->highOnClip = "T/High", car->maxRPMClip = "T/Max";
        car->spatialBlend = 0;
        car->engineCurrentRPM = 3000;
        car->throttle = 1;
        engine.RunFrames(60);
        // Finishes the files while the engine still exists; they are loaded after the block ends.
        ASSERT_TRUE(sound.FinishRecording()) << sound.error();
    }
    auto mix = AudioClip::LoadFile(path.string());
    auto note = AudioClip::LoadFile((folder.path() / "run.engine.wav").string());
    auto bed = AudioClip::LoadFile((folder.path() / "run.Bed.wav").string());
    ASSERT_TRUE(mix && note && bed);
    EXPECT_NEAR(mix->length(), 2.0f, 0.01f) << "two seconds of frames, however fast they ran";
    EXPECT_EQ(note->samples(), mix->samples());
    EXPECT_EQ(bed->samples(), mix->samples());
    // The windows keep 0.1 s away from the start, the middle and the end, so the moment the engine
    // comes in does not disturb either level.
    EXPECT_LT(Rms(*note, 0.1f, 0.9f), 1e-4f) << "no engine in the first second";
    EXPECT_GT(Rms(*note, 1.1f, 1.9f), 0.01f);
    EXPECT_NEAR(Rms(*bed, 0.1f, 0.9f), Rms(*mix, 0.1f, 0.9f), 1e-3f) << "the bed alone is the mix";
    // The bed loops through both halves, so the higher level in the second comes from the engine
    // note.
    EXPECT_GT(Rms(*mix, 1.1f, 1.9f), Rms(*mix, 0.1f, 0.9f)) << "the engine joins the mix";
}

}  // namespace
}  // namespace engine::test
