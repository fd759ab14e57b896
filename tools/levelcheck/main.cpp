// levelcheck: checks the shipped scenes, racer templates, mission and run levels, advert settings,
// the stand-ins' scripts and analytics settings; exits 1 when any has a problem.
#include <iostream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "tools/levelcheck/content_checker.h"
#include "tools/levelcheck/control_rules.h"

// Runs the check groups one after another, joins their problems into one list and prints it with a
// summary. The exit code is 2 for wrong usage, 1 when any problem was found and 0 otherwise, so a
// build script can tell the cases apart.
int main(int argc, char** argv) {
    // Anything starting with "-" gets the usage text, since there are no options. A directory
    // whose name starts with a dash has to be passed as "./-name".
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::cerr << "usage: levelcheck [CONTENT_DIR]\n";
        return 2;
    }
    // Must come before the checks, which load their content from this directory. Without an
    // argument, the directory built into the program is used.
    engine::Paths::SetContentDir(argc == 2 ? argv[1] : STASH_CONTENT_DIR);
    engine::World world;
    int levels = 0, racers = 0, scenes = 0, runLevels = 0;
    // This list is the one the later results are appended to, so problems print in the order the
    // checks run.
    auto problems = stash::CheckMissionLevels(&levels);
    const auto racerProblems = stash::CheckRacerTemplates(&racers);
    problems.insert(problems.end(), racerProblems.begin(), racerProblems.end());
    const auto runProblems = stash::CheckRunLevels(&runLevels);
    problems.insert(problems.end(), runProblems.begin(), runProblems.end());
    const auto sceneProblems = stash::CheckScenes(&scenes);
    problems.insert(problems.end(), sceneProblems.begin(), sceneProblems.end());
    const auto settingsProblems = stash::CheckAdsSettings();
    problems.insert(problems.end(), settingsProblems.begin(), settingsProblems.end());
    const auto analyticsProblems = stash::CheckAnalyticsSettings();
    problems.insert(problems.end(), analyticsProblems.begin(), analyticsProblems.end());
    const auto scriptProblems = stash::CheckAdNetworkScript();
    problems.insert(problems.end(), scriptProblems.begin(), scriptProblems.end());
    const auto standInProblems = stash::CheckStoreAndAnalyticsScripts();
    problems.insert(problems.end(), standInProblems.begin(), standInProblems.end());
    const auto controlProblems = stash::CheckControlTemplates();
    problems.insert(problems.end(), controlProblems.begin(), controlProblems.end());
    for (const auto& p : problems) std::cout << p.where << ": " << p.message << "\n";
    // Adds the plural "s" for every count but one: "0 levels", "1 level", "2 levels".
    auto counted = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::cout << counted(levels, "level") << ", " << counted(runLevels, "run level") << ", "
              << counted(racers, "racer template") << ", " << counted(scenes, "scene")
              << " and the advert settings and networks, the store and analytics scripts, the analytics "
                 "settings and the"
                 " control templates checked, "
              << counted(problems.size(), "problem") << "\n";
    return problems.empty() ? 0 : 1;
}
