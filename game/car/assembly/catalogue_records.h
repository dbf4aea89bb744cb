#pragma once
// The smaller catalogue records: liveries of pro cars, engine sound sets and
// induction sounds, the engine texture catalogue, and the marker components.
//
// The records that the design keeps in arrays (liveries, sound-set entries,
// induction sounds) are components here, one per object, held by reference
// lists: the content format lists references, not nested records, and an
// authored record then stays one named object in the template's tree.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class ProCarLivery final : public engine::Component {
public:
    std::string liveryName;
    std::string texture;               // texture key
    std::string material;              // material key
    std::string premiumCheckString;
    std::string premiumType;
    int premiumValueCheck = 0;
    std::string premiumMessage;
};

// On a sound-set resource, loaded from "SoundSets/" + its name.
class SoundSet final : public engine::Component {
public:
    std::string idleClip;              // clip keys
    std::string lowOnClip;
    std::string medOnClip;
    std::string highOnClip;
    std::string maxRPMClip;
    std::string reversingClip;
};

class SoundSetObject final : public engine::Component {
public:
    std::string resourceName;          // under "SoundSets/"
    std::string linkedEngineCode;      // the engine model it belongs to
    std::string instruction;
    std::string description;
};

// The dyno's list of sound sets.
class SoundSetCollection final : public engine::Component {
public:
    std::vector<engine::Ref<SoundSetObject>> soundSets;
};

class InductionSound final : public engine::Component {
public:
    std::string Description;           // the name stored in "EngineSound"/"Induction" entries
    std::string idleClip;              // clip key
    std::string InductionTypeSound;    // "Blown" or "Turbo"
};

class InductionSoundCollection final : public engine::Component {
public:
    std::vector<engine::Ref<InductionSound>> availableSounds;
};

// On "GlobalCarResources/EngineMaterials": engine textures by name.
class EngineMaterials final : public engine::Component {
public:
    std::vector<std::string> tex;      // texture keys
    std::vector<std::string> name;
};

// Markers. ProCarWheel: an alternative wheel set under a pro car's wheel.
// RoofAnchor: a roof anchor point. CarCollection: a container of car templates.
class ProCarWheel final : public engine::Component {};
class RoofAnchor final : public engine::Component {};
class CarCollection final : public engine::Component {};
