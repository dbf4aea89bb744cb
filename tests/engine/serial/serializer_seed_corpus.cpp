// Writes the fuzzer's seed corpus: streams of a few graph shapes made by the
// graph writer and saves of every shape the profile's writer makes, each
// after the byte that tells the fuzz target its root class.

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"
#include "tests/game/profile/save_shapes.h"

int main(int argc, char** argv) {
    using namespace engine::serial;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    RecordSet records = sample::RecordsWithNodes();
    struct Seed { const char* name; ObjectPtr root; } seeds[] = {
        {"empty", Object::Make("PlayerProgress")},
        {"one-car", sample::Profile(1, 1)},
        {"three-cars", sample::Profile(3, 4)},
        {"nulls", [] {
             auto p = sample::Profile(2, 3);
             p->GetArray("OwnedCars")->items.push_back(nullptr);
             p->GetArray("OwnedCars")->items[0]->GetArray("PartsList")->items.resize(300);
             p->Set("settings", std::monostate{});
             return p;
         }()},
        {"empty-list", [] {
             auto p = sample::Profile(1, 2);
             p->Set("settings", ObjectList::Make("PlayerSetting"));
             return p;
         }()},
        {"nodes", sample::Nodes()},
        {"cycle", sample::Nodes()},  // made cyclic below; the reader must refuse it
    };
    seeds[6].root->GetObject("next")->GetObject("next")->Set("next", seeds[6].root);
    for (const Seed& s : seeds) {
        auto bytes = Serialize(records, s.root);
        bytes.insert(bytes.begin(), s.root->ClassName() == "Node" ? 1 : 0);
        std::ofstream out(std::string(argv[1]) + "/" + s.name + ".bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %s\n", s.name);
            return 1;
        }
    }
    seeds[6].root->GetObject("next")->GetObject("next")->Set("next", std::monostate{});  // no leak at exit
    // Profiles of every shape the game's own writer makes.
    std::vector<std::pair<std::string, PlayerProgress>> profiles = {{"small-garage", save_shapes::SmallGarage()},
                                                                    {"garage", save_shapes::FullGarage(3, 5)}};
    for (const auto& c : save_shapes::kSettingsCases) profiles.emplace_back(std::string("settings-") + c.label, save_shapes::WithSettings(c));
    for (auto& [name, progress] : profiles) {
        for (char& c : name)
            if (c == ' ') c = '-';
        auto bytes = SerializePlayerProgress(progress);
        bytes.insert(bytes.begin(), 0);
        std::ofstream out(std::string(argv[1]) + "/" + name + ".bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
