/*
 * Registers the catalogue components with the engine's reflection, binding data members to the
 * names they are known by. There is no logic here: each block runs through one type's members and
 * ties each to a string. The strings match the member names exactly, but they are separate from
 * them, so renaming a member in its header does not rename the registered field. A member added to
 * a record also needs a line here before reflection knows of it.
 */
#include "game/car/assembly/catalogue_records.h"

#include "engine/core/reflection.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"

// Every member of CarDetails is registered, including those the build protocol and the parts list
// overwrite on a built car, so a template can carry starting values for them. Members left unset
// keep the header's defaults, and not all of those are zero: Modifiable starts at 1 and
// AvailabilityDOW lists 1 to 7, which is Sunday to Saturday.
ENGINE_REGISTER_COMPONENT(CarDetails) {
    type.Field<&CarDetails::CarType>("CarType")
        .Field<&CarDetails::CarName>("CarName")
        .Field<&CarDetails::CarID>("CarID")
        .Field<&CarDetails::CarDescription>("CarDescription")
        .Field<&CarDetails::CarLabel>("CarLabel")
        .Field<&CarDetails::CarLevelPoints>("CarLevelPoints")
        .Field<&CarDetails::Price>("Price")
        .Field<&CarDetails::UnlockLevel>("UnlockLevel")
        .Field<&CarDetails::Modifiable>("Modifiable")
        .Field<&CarDetails::ModifiableProCar>("ModifiableProCar")
        .Field<&CarDetails::ModifiableProCarWheels>("ModifiableProCarWheels")
        .Field<&CarDetails::isNew>("isNew")
        .Field<&CarDetails::EngineType>("EngineType")
        .Field<&CarDetails::DefaultEngineType>("DefaultEngineType")
        .Field<&CarDetails::EngineInductionType>("EngineInductionType")
        .Field<&CarDetails::UnlockCode>("UnlockCode")
        .Field<&CarDetails::UnlockMessage>("UnlockMessage")
        .Field<&CarDetails::Gears>("Gears")
        .Field<&CarDetails::BaseWeight>("BaseWeight")
        .Field<&CarDetails::CarBodyType>("CarBodyType")
        .Field<&CarDetails::TuningIgnitionTiming>("TuningIgnitionTiming")
        .Field<&CarDetails::TuningAFR>("TuningAFR")
        .Field<&CarDetails::AvailabilityDOW>("AvailabilityDOW")
        .Field<&CarDetails::WebsiteLink>("WebsiteLink")
        .Field<&CarDetails::WebsiteLinkImage>("WebsiteLinkImage")
        .Field<&CarDetails::CarImage>("CarImage")
        .Field<&CarDetails::CarYardColor>("CarYardColor");
}

// One record type serves body parts, engine models and engine parts, so a given object normally
// uses just some of these fields. Two defaults matter when a record leaves them out:
// EnginePartPower is 1 and EnginePartPowerType is "Static", which together mean one added
// horsepower. A part switched to "Percentage" needs its power set as well, since 100 is the value
// that changes nothing.
ENGINE_REGISTER_COMPONENT(PartDetails) {
    type.Field<&PartDetails::PartType>("PartType")
        .Field<&PartDetails::Price>("Price")
        .Field<&PartDetails::EngineWeight>("EngineWeight")
        .Field<&PartDetails::UnlockLevel>("UnlockLevel")
        .Field<&PartDetails::EngineNotAvailableToBuy>("EngineNotAvailableToBuy")
        .Field<&PartDetails::CarPartDefault>("CarPartDefault")
        .Field<&PartDetails::PartDescription>("PartDescription")
        .Field<&PartDetails::EngineDefault>("EngineDefault")
        .Field<&PartDetails::EngineDefaultBlown>("EngineDefaultBlown")
        .Field<&PartDetails::EngineDefaultTurbo>("EngineDefaultTurbo")
        .Field<&PartDetails::EngineStatic>("EngineStatic")
        .Field<&PartDetails::EngineGenericPart>("EngineGenericPart")
        .Field<&PartDetails::EngineClass>("EngineClass")
        .Field<&PartDetails::EngineHasTurboAvailable>("EngineHasTurboAvailable")
        .Field<&PartDetails::EnginePartCategory>("EnginePartCategory")
        .Field<&PartDetails::EnginePartSupportsBlower>("EnginePartSupportsBlower")
        .Field<&PartDetails::EnginePartSupportsTurbo>("EnginePartSupportsTurbo")
        .Field<&PartDetails::EnginePartSupportsNA>("EnginePartSupportsNA")
        .Field<&PartDetails::EnginePartPower>("EnginePartPower")
        .Field<&PartDetails::EnginePartPowerType>("EnginePartPowerType")
        .Field<&PartDetails::EngineReliability>("EngineReliability")
        .Field<&PartDetails::AllowTyreFire>("AllowTyreFire")
        .Field<&PartDetails::PartImage>("PartImage")
        .Field<&PartDetails::EngineSound>("EngineSound")
        .Field<&PartDetails::EngineBlowerSound>("EngineBlowerSound")
        .Field<&PartDetails::EngineTurboSound>("EngineTurboSound")
        .Field<&PartDetails::EngineBovSound>("EngineBovSound")
        .Field<&PartDetails::IdealAFR>("IdealAFR")
        .Field<&PartDetails::IdealIgnitionTiming>("IdealIgnitionTiming")
        .Field<&PartDetails::premiumCheckString>("premiumCheckString")
        .Field<&PartDetails::premiumType>("premiumType")
        .Field<&PartDetails::premiumValueCheck>("premiumValueCheck")
        .Field<&PartDetails::premiumMessage>("premiumMessage");
}

// The four premium fields carry the same names and types as those of PartDetails; keep the two
// sets in step when one changes.
ENGINE_REGISTER_COMPONENT(ProCarLivery) {
    type.Field<&ProCarLivery::liveryName>("liveryName")
        .Field<&ProCarLivery::texture>("texture")
        .Field<&ProCarLivery::material>("material")
        .Field<&ProCarLivery::premiumCheckString>("premiumCheckString")
        .Field<&ProCarLivery::premiumType>("premiumType")
        .Field<&ProCarLivery::premiumValueCheck>("premiumValueCheck")
        .Field<&ProCarLivery::premiumMessage>("premiumMessage");
}

// Clips are registered as string keys, not as object references, so a mistyped key is not caught
// here.
ENGINE_REGISTER_COMPONENT(SoundSet) {
    type.Field<&SoundSet::idleClip>("idleClip")
        .Field<&SoundSet::lowOnClip>("lowOnClip")
        .Field<&SoundSet::medOnClip>("medOnClip")
        .Field<&SoundSet::highOnClip>("highOnClip")
        .Field<&SoundSet::maxRPMClip>("maxRPMClip")
        .Field<&SoundSet::reversingClip>("reversingClip");
}

// Describes a sound set without holding its clips: resourceName leads to the resource under
// "SoundSets/" that carries the SoundSet.
ENGINE_REGISTER_COMPONENT(SoundSetObject) {
    type.Field<&SoundSetObject::resourceName>("resourceName")
        .Field<&SoundSetObject::linkedEngineCode>("linkedEngineCode")
        .Field<&SoundSetObject::instruction>("instruction")
        .Field<&SoundSetObject::description>("description");
}

// The list holds references to SoundSetObject components, so each entry must exist as a component
// of its own.
ENGINE_REGISTER_COMPONENT(SoundSetCollection) { type.Field<&SoundSetCollection::soundSets>("soundSets"); }

// Description is registered with a capital D, unlike the field of SoundSetObject, and it is also
// the name that saved entries store, so changing its text breaks their match.
ENGINE_REGISTER_COMPONENT(InductionSound) {
    type.Field<&InductionSound::Description>("Description")
        .Field<&InductionSound::idleClip>("idleClip")
        .Field<&InductionSound::InductionTypeSound>("InductionTypeSound");
}

ENGINE_REGISTER_COMPONENT(InductionSoundCollection) {
    type.Field<&InductionSoundCollection::availableSounds>("availableSounds");
}

// Texture keys and names are two separate lists; nothing here ties their lengths together.
ENGINE_REGISTER_COMPONENT(EngineMaterials) {
    type.Field<&EngineMaterials::tex>("tex").Field<&EngineMaterials::name>("name");
}

// The marker types have no data, so their bodies are empty. They are still registered so that the
// engine knows the types; the presence of the component is the whole message.
ENGINE_REGISTER_COMPONENT(ProCarWheel) {}
ENGINE_REGISTER_COMPONENT(RoofAnchor) {}
ENGINE_REGISTER_COMPONENT(CarCollection) {}
