/*
 * Awake asks ShownAt once and applies the answer, so a later change of quality level does not
 * alter the object.
 */
#include "game/scenery/quality_toggle.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "engine/random/random.h"

ENGINE_REGISTER_COMPONENT(QualityToggle) {
    type.Field<&QualityToggle::QualityLevel>("QualityLevel")
        .Field<&QualityToggle::SetStatus>("SetStatus")
        .Field<&QualityToggle::RandomRate>("RandomRate");
}

bool QualityToggle::ShownAt(int level) const {
    if (RandomRate <= 0) return level > QualityLevel ? !SetStatus : SetStatus;
    // The upper bound is excluded: with RandomRate 5 the draw is 0 to 4, and 0 and 1 remove the
    // object, two in five.
    if (level == 0) return engine::Random::Current().Range(0, RandomRate) > 1;
    if (level == 1) return engine::Random::Current().Range(0, RandomRate) > 0;
    return true;
}

void QualityToggle::Awake() {
    const bool shown = ShownAt(engine::Platform::Current().quality().level());
    // Thinning only ever removes: a detail object authored hidden stays hidden.
    if (RandomRate > 0 && shown) return;
    if (gameObject().activeSelf() != shown) gameObject().SetActive(shown);
}
