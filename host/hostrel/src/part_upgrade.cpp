/*
 * Keeps the declared upgrades and runs those a loaded part still needs. A declaration is tied to
 * the index of its release; on a run the standing ones are chosen, sorted and called one after
 * another with the part as work part. The upgrade functions take no argument, so the work part is
 * how they can find the part. On a failure the part is unloaded and an error raised.
 */
#include "hostrel/part_upgrade.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

#include "hostrel/part.hpp"
#include "hostrel/part_file.hpp"
#include "zentrak/error.hpp"

namespace {

struct Upgrade {
    int release;
    std::string name;
    PART_upgrade_t run;
};

std::vector<Upgrade>& Upgrades() {
    static std::vector<Upgrade> upgrades;
    return upgrades;
}

}  // namespace

int PART_ask_release_index(std::string_view release) {
    const auto* found = std::find(std::begin(PART_releases), std::end(PART_releases), release);
    return found == std::end(PART_releases) ? -1
                                            : static_cast<int>(found - std::begin(PART_releases));
}

void PART_declare_upgrade(std::string_view release, const char* name, PART_upgrade_t upgrade) {
    const int index = PART_ask_release_index(release);
    if (index < 0 || !name || !upgrade) GM_INTERNAL("PART_declare_upgrade: bad upgrade");
    Upgrades().push_back({index, name, upgrade});
}

void PART_withdraw_upgrade(const char* name, PART_upgrade_t upgrade) {
    std::vector<Upgrade>& upgrades = Upgrades();
    for (auto it = upgrades.rbegin(); it != upgrades.rend(); ++it) {
        if (it->name == name && it->run == upgrade) {
            // The base of a reverse iterator points one element further on, so the next one's base
            // is the element found. The newest match goes, and an older upgrade of that name can
            // stand again.
            upgrades.erase(std::next(it).base());
            return;
        }
    }
}

namespace {

// The upgrades that stand, in release order and, within a release, in declaration order.
std::vector<Upgrade> Standing() {
    const std::vector<Upgrade>& all = Upgrades();
    std::vector<Upgrade> standing;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A later declaration of the same name replaces this one, even under another release.
        const bool shadowed =
            std::any_of(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(),
                        [&](const Upgrade& later) { return later.name == all[i].name; });
        if (!shadowed) standing.push_back(all[i]);
    }
    std::stable_sort(standing.begin(), standing.end(),
                     [](const Upgrade& a, const Upgrade& b) { return a.release < b.release; });
    return standing;
}

}  // namespace

void PART_run_upgrades(Tag part, std::string_view release, const std::string& fileName) {
    const int from = PART_ask_release_index(release);
    const Tag previousWork = CONTEXT_ask_work_part();
    CONTEXT_set_work_part(part);
    // A copy: an upgrade may load a library that declares more.
    const std::vector<Upgrade> upgrades = Standing();
    for (const Upgrade& upgrade : upgrades) {
        // Upgrades of the file's own release are skipped too: from index 2, those of index 3 and
        // above run.
        if (upgrade.release <= from) continue;
        std::string failure;
        try {
            upgrade.run();
            continue;
        } catch (const Orvik::Error::Exception& error) {
            failure = error.askText();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        PART_unload(part);
        // The former work part returns unless it was the part just unloaded, whose tag the setter
        // would reject.
        CONTEXT_set_work_part(previousWork != part ? previousWork : NULL_TAG);
        GM_RAISE(PART_ERR_UPGRADE, "the part file %s: the upgrade %s failed: %s", fileName.c_str(),
                 upgrade.name.c_str(), failure.c_str());
    }
}
