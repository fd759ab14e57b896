/*
 * Searches the axis controls and direction markers under a set of root objects and reports, as
 * text, the combinations that fight over an axis or lack what they need. CheckControlRules works
 * in two passes: the first checks every button driver's helpers and remembers those found
 * fighting, the second maps each axis name to its writers with those helpers left out, so one
 * fault gives one message. CheckControlTemplates puts each control template through the same rules
 * by itself. Inactive objects are searched too, so a control that starts hidden still counts.
 */
#include "tools/levelcheck/control_rules.h"

#include <map>
#include <memory>
#include <set>

#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/ui/joystick.h"
#include "game/core/floating_joystick.h"
#include "game/core/touch_controls.h"
#include "game/ui/axis_controllers.h"
#include "game/world/character/presentation.h"

namespace stash {
namespace {

// Climbs to the root first and adds names on the way back, giving for example
// "Canvas/Controls/Left".
std::string PathIn(const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    return parent ? PathIn(parent->gameObject()) + "/" + o.name : o.name;
}

// A helper button: its driver reads it, and it must not write its driver's axis too. True when it
// does (reported here, not again as a second writer).
bool CheckHelper(const game::AxisControllerUIButton& driver, const game::AxisControllerUIButton& helper,
                 const char* role, std::vector<std::string>& problems) {
    const std::string at =
        PathIn(helper.gameObject()) + ": the " + role + " helper of " + PathIn(driver.gameObject()) + " ";
    // A nameless helper is reported here but returns false: CountWriters drops empty axis names
    // anyway, so it needs no exclusion there.
    if (helper.axisName.empty())
        problems.push_back(at + "has no axis name, so it removes itself and its driver never moves");
    else if (helper.axisName == driver.axisName && helper.sens >= 0) {
        // Zero counts as writing. With a driver on "Horizontal", a helper on "Horizontal" with
        // sens 0 is reported, while one with sens -1 passes.
        problems.push_back(at + "writes its driver's axis \"" + driver.axisName +
                           "\" too (sens 0 or more), fighting it");
        return true;
    }
    return false;
}

// Who writes which axis. A helper with a negative step writes nothing; a nameless control removes
// itself.
void CountWriters(const engine::GameObject& root, const std::set<const engine::Component*>& reported,
                  std::map<std::string, std::vector<std::string>>& writers) {
    // Without the empty-name test, all nameless controls would gather under the key "" and be
    // reported as rivals for one axis.
    auto add = [&writers](const std::string& axis, const engine::Component& c, const char* type) {
        if (!axis.empty()) writers[axis].push_back(PathIn(c.gameObject()) + " (" + type + ")");
    };
    using Axes = game::TouchAxisControl::AxesToUse;
    for (const game::TouchAxisControl* c : root.GetComponentsInChildren<game::TouchAxisControl>(true)) {
        // The cast only picks the label in the message; a Joystick2 is found by this search
        // because it is a TouchAxisControl.
        const char* type = dynamic_cast<const game::Joystick2*>(c) ? "Joystick2" : "touch control";
        // An axis that the control's mode leaves out is not counted, even when its name is filled
        // in. A control using both axes adds two entries, so giving both the same name makes it
        // clash with itself.
        if (c->axesToUse != Axes::OnlyVertical) add(c->horizontalAxisName, *c, type);
        if (c->axesToUse != Axes::OnlyHorizontal) add(c->verticalAxisName, *c, type);
    }
    using Options = engine::AxisOptions;
    for (const game::FloatingJoystick* c : root.GetComponentsInChildren<game::FloatingJoystick>(true)) {
        if (c->axisOptions != Options::Vertical) add(c->horizontalAxisName, *c, "FloatingJoystick");
        if (c->axisOptions != Options::Horizontal) add(c->verticalAxisName, *c, "FloatingJoystick");
    }
    for (const game::AxisController* c : root.GetComponentsInChildren<game::AxisController>(true))
        add(c->axisName, *c, "AxisController");
    for (const game::AxisControllerUIButton* c :
         root.GetComponentsInChildren<game::AxisControllerUIButton>(true))
        if (c->sens >= 0 && !reported.count(c)) add(c->axisName, *c, "AxisControllerUIButton");
    for (const game::AxisControllerScrollbar* c :
         root.GetComponentsInChildren<game::AxisControllerScrollbar>(true))
        add(c->axis, *c, "AxisControllerScrollbar");
}

}  // namespace

std::vector<std::string> CheckControlRules(const std::vector<const engine::GameObject*>& roots) {
    std::vector<std::string> problems;
    std::map<std::string, std::vector<std::string>> writers;
    // Filled for all roots before any counting starts, because a helper may sit under a different
    // root than its driver.
    std::set<const engine::Component*> fighting;
    for (const engine::GameObject* root : roots) {
        for (const game::AxisControllerUIButton* driver :
             root->GetComponentsInChildren<game::AxisControllerUIButton>(true)) {
            if (const auto* helper = driver->positive.get();
                helper && CheckHelper(*driver, *helper, "positive", problems))
                fighting.insert(helper);
            if (const auto* helper = driver->negative.get();
                helper && CheckHelper(*driver, *helper, "negative", problems))
                fighting.insert(helper);
        }
        for (const game::CharacterDirectionShower* shower :
             root->GetComponentsInChildren<game::CharacterDirectionShower>(true))
            if (!shower->GetComponentInParent<game::ICharacter>(true))
                problems.push_back(PathIn(shower->gameObject()) +
                                   ": a CharacterDirectionShower with no ICharacter on its object or above");
    }
    // One map is shared by all roots, so a slider under one root and a joystick under another
    // still clash when they name the same axis.
    for (const engine::GameObject* root : roots) CountWriters(*root, fighting, writers);
    for (const auto& [axis, who] : writers) {
        if (who.size() < 2) continue;
        std::string list;
        for (const auto& w : who) list += (list.empty() ? "" : ", ") + w;
        problems.push_back("the axis \"" + axis + "\" has " + std::to_string(who.size()) +
                           " writers, and the last write wins: " + list);
    }
    return problems;
}

// Each template gets its own CheckControlRules call, so two templates may write the same axis
// without a report. The count includes templates that fail to load, and one failure does not stop
// the rest.
std::vector<ContentProblem> CheckControlTemplates(int* templatesChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    for (const char* path : kControlTemplates) {
        ++n;
        std::shared_ptr<engine::Prefab> prefab;
        try {
            prefab = engine::Resources::Load<engine::Prefab>(path);
        } catch (const std::exception& e) {
            problems.push_back({path, std::string("does not load: ") + e.what()});
            continue;
        }
        if (!prefab) {
            problems.push_back({path, "no such template"});
            continue;
        }
        for (auto& p : CheckControlRules({&prefab->root()})) problems.push_back({path, std::move(p)});
    }
    if (templatesChecked) *templatesChecked = n;
    return problems;
}

}  // namespace stash
