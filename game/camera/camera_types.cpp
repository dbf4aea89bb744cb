/*
 * Registers the camera kinds and the fields of a camera entry with reflection under text names; it
 * holds no logic of its own.
 */
#include "game/camera/camera_types.h"

#include "engine/core/reflection.h"

// The names are separate strings, so a new enumerator needs its own pair here to have one.
ENGINE_REGISTER_ENUM(CameraTypes, {{"follow", CameraTypes::follow},
                                   {"positioned", CameraTypes::positioned},
                                   {"look", CameraTypes::look},
                                   {"locked", CameraTypes::locked},
                                   {"rail", CameraTypes::rail},
                                   {"notused", CameraTypes::notused},
                                   {"photomode", CameraTypes::photomode},
                                   {"carspecific", CameraTypes::carspecific},
                                   {"driver", CameraTypes::driver},
                                   {"drone2", CameraTypes::drone2}});

ENGINE_REGISTER_COMPONENT(CameraEntry) {
    // Renaming a member in C++ leaves its registered name as it was until the string is changed
    // too.
    type.Field<&CameraEntry::cameraPosition>("cameraPosition")
        .Field<&CameraEntry::cameraOffset>("cameraOffset")
        .Field<&CameraEntry::targetOffset>("targetOffset")
        .Field<&CameraEntry::cameraFOV>("cameraFOV")
        .Field<&CameraEntry::cameraType>("cameraType")
        .Field<&CameraEntry::Active>("Active");
}
