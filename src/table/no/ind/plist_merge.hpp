#pragma once
// Carrying one parts list's content into another.

namespace Orvik {
class PLIST;
}

// The source's selections, rows (members, locks, heights) and hand-typed cell texts become the
// target's; the target's manual rows stay first, the source is left as it is, and the host's
// update runs. A null parts list, or the same one twice, changes nothing. A host error half-way
// takes the whole merge back and passes on.
void PLIST_merge(Orvik::PLIST* source, Orvik::PLIST* target);
