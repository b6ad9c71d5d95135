/*
 * Merges settings key by key: a key given in over, even "auto" for From, wins.
 */
#include "project/ScriptSettings.h"

namespace project {

ScriptSettings Layered(ScriptSettings below, const ScriptSettings& over) {
    if (over.Strings) below.Strings = over.Strings;
    if (over.From) below.From = over.From;
    if (over.Version) below.Version = over.Version;
    return below;
}

}  // namespace project
