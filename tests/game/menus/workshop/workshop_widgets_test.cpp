/*
 * Checks the small scripts that sit on workshop objects: the paint discount badge, the gates that
 * lock or cover content, and the manager that moves the car between bays. Apart from the badge's
 * text function, they act as frames run. The tests therefore build the objects, fill in their
 * fields, let one or two frames pass and only then read the result.
 */
#include <gtest/gtest.h>

#include "engine/ui/toggle.h"
#include "game/menus/workshop/workshop_widgets.h"
#include "tests/game/menus/workshop/workshop_fixture.h"

namespace {

TEST(PaintDiscount, BadgeTextForTheAdjustment) {
    // The text is the part taken off the price, rounded to a whole percentage: 0.7333 leaves
    // 26.67, shown as 27%. A factor of 1 or more gives no text, and neither does NaN, for which
    // ordinary comparisons are false.
    struct Case { float adjustment; const char* text; } cases[] = {
        {0.75f, "25%"}, {0.6f, "40%"}, {0.7333f, "27%"}, {1.0f, ""}, {1.2f, ""}, {std::nanf(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PaintDiscount::DiscountText(c.adjustment), c.text) << c.adjustment;
}

TEST(PaintDiscount, TheWorkshopBadgeShowsOnlyForADiscount) {
    // An adjustment of 0.01 would be 99% off, but the badge stops at 90% because the factor is
    // held at 0.1 or above.
    struct Case { float adjustment; const char* badge; } cases[] = {{0.6f, "40%"}, {1.0f, ""}, {0.01f, "90%"}};
    for (auto [adjustment, badge] : cases) {
        WorkshopFixture f({.paintPriceAdjustment = adjustment});
        f.ws->ChangeMenus("Paint");
        f.Frames(1);
        engine::GameObject* icon = nullptr;
        // The search must also find a hidden icon, since that is its state without a discount. The
        // parent's name is checked to tell it from other objects called Icon.
        for (engine::GameObject* go : engine::GameObject::AllObjects(true))
            if (go->name == "Icon" && go->transform().parent() && go->transform().parent()->gameObject().name == "Discount")
                icon = go;
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->activeSelf(), adjustment < 1) << adjustment;
        if (adjustment < 1) {
            EXPECT_EQ(icon->GetComponentInChildren<engine::Text>()->text, badge) << "the price charged is clamped too";
        }
    }
}

TEST(WorkshopGates, LevelToggleAndContentGates) {
    // Level L starts at 500 x (L - 1)^2 points, so 2000 is level 3 and 8000 is level 5. The
    // toggle's default level lies above 3 and is at most 5.
    struct Case { int points; bool open; } cases[] = {{2000, false}, {8000, true}};
    for (const Case& c : cases) {
        WorkshopFixture f({.levelPoints = c.points});
        engine::GameObject* go = engine::GameObject::Create("LevelToggle");
        auto* toggle = go->AddComponent<engine::Toggle>();
        go->AddComponent<ToggleAtCarLevel>();
        f.Frames(2);
        EXPECT_EQ(toggle->interactable, c.open) << c.points << " points";
    }
    WorkshopFixture f;
    // The object and its cover are opposites. A gate without a type is open, so the object shows
    // and the cover hides. The event gate asks for a win that this profile lacks, so the reverse
    // holds.
    struct Gate { const char* type; bool objectShown, coverShown; } gates[] = {{"", true, false}, {"event", false, true}};
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> made;
    for (const Gate& g : gates) {
        engine::GameObject* gated = engine::GameObject::Create("Gated");
        auto* a = gated->AddComponent<TogglePremium>();
        engine::GameObject* cover = engine::GameObject::Create("Cover");
        auto* b = cover->AddComponent<TogglePremiumButton>();
        // The fields are set before the next frame runs, so the scripts find them filled in when
        // they check the gate.
        a->premiumType = b->premiumType = g.type;
        a->premiumCheckString = b->premiumCheckString = "Nowhere";
        a->premiumValueCheck = b->premiumValueCheck = 1;
        b->unlockText = "Win Nowhere to unlock";
        made.emplace_back(gated, cover);
    }
    f.Frames(1);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].first->activeSelf(), gates[i].objectShown) << "gate \"" << gates[i].type << "\"";
        EXPECT_EQ(made[i].second->activeSelf(), gates[i].coverShown) << "gate \"" << gates[i].type << "\"";
    }
    // Pressing a locked cover puts its own unlockText on the workshop's notification panel.
    made[1].second->GetComponent<TogglePremiumButton>()->ShowUnlock();
    EXPECT_TRUE(f.Open(f.ws->PanelNotification));
    EXPECT_EQ(f.ws->NotificationText->text, "Win Nowhere to unlock");
}

TEST(WorkshopGates, UnlockCoverOutsideTheWorkshopDoesNothing) {
    WorkshopFixture f;
    f.ws->LoadMainMenu();
    // This frame lets the change to the main menu happen before the cover is made, so the cover
    // finds no workshop controller.
    f.Frames(1);
    engine::GameObject* go = engine::GameObject::Create("Cover");
    auto* cover = go->AddComponent<TogglePremiumButton>();
    cover->premiumType = "event";
    cover->premiumCheckString = "Nowhere";
    cover->premiumValueCheck = 1;
    f.Frames(1);
    EXPECT_TRUE(go->activeSelf()) << "locked: the cover stays";
    // With no controller to show the message, the call has to return without using one.
    cover->ShowUnlock();
    EXPECT_FALSE(cover->sceneController);
}

}  // namespace

#include "game/menus/workshop/workshop_manager.h"

namespace {

TEST(WorkshopManager, KeyNCyclesTheBaysMovingCarTargetAndCamera) {
    WorkshopFixture f;
    engine::GameObject* root = engine::GameObject::Create("Bays");
    // The bays differ in x and in z, so a move that missed either axis would be noticed.
    const engine::Vec3 spots[] = {{0, 0, 0}, {20, 0, 0}, {20, 0, 30}};
    for (const engine::Vec3& p : spots) {
        engine::GameObject* bay = engine::GameObject::Create("Bay");
        bay->transform().SetParent(&root->transform(), false);
        bay->transform().SetPosition(p);
        bay->AddComponent<Workshop>();
    }
    engine::GameObject* ui = engine::GameObject::Create("WorldUI");
    engine::GameObject* aim = engine::GameObject::Create("Aim");
    auto* manager = root->AddComponent<WorkshopManager>();
    manager->worldspaceUI = ui;
    manager->cameraTarget = aim;
    manager->sceneController = f.ws;
    manager->cameraMain = f.ws->SceneCamera.Get();
    f.Frames(1);
    ASSERT_EQ(manager->workshops.size(), 3u);
    // The manager starts at bay 0. The first press therefore goes to 1, the third wraps back to 0,
    // and the fourth shows that the cycle goes on.
    const int order[] = {1, 2, 0, 1};
    for (int expected : order) {
        f.input.Hold(engine::Key::N);
        f.Frames(1);
        // The key is released for a frame so that the next hold counts as a new press.
        f.input.Release(engine::Key::N);
        f.Frames(1);
        const engine::Vec3 p = spots[expected];
        EXPECT_EQ(manager->currentWorkshop.Get(), manager->workshops[static_cast<std::size_t>(expected)].Get());
        // The car settles on its springs in the frame after the move: a few millimetres.
        EXPECT_LT((f.ws->LoadedCar->transform().position() - p).magnitude(), 0.05f) << expected;
        EXPECT_LT((aim->transform().position() - p).magnitude(), 1e-3f) << expected;
        EXPECT_LT((ui->transform().position() - engine::Vec3{p.x, 0, p.z}).magnitude(), 1e-3f) << expected;
    }
}

}  // namespace
