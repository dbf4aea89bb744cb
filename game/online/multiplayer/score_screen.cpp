/*
 * Finds the room controller at start and, on each refresh, rewrites the board's text with the
 * scores that controller formats for the linked zone.
 */
#include "game/online/multiplayer/score_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/text_mesh.h"
#include "game/online/multiplayer/net_room_controller.h"

void ScoreScreen::Start() { rc = engine::FindObjectOfType<NetRoomController>(true); }

void ScoreScreen::RefreshScores() {
    const NetRoomController* room = rc.Get();
    engine::TextMesh* t = textHolder.Get();
    // Without a controller or a text mesh the board keeps the text it had.
    if (room && t) t->text = "Score Board\n" + room->GetScoresDisplay(linkedZone);
}

ENGINE_REGISTER_COMPONENT(ScoreScreen) {
    using S = ScoreScreen;
    type.Field<&S::linkedZone>("linkedZone").Field<&S::textHolder>("textHolder").Method<&S::RefreshScores>("RefreshScores");
}
