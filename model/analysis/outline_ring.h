#pragma once
// Small helpers over OutLine rings used by the analysis modules.
#include "platform/outline.h"

#include <vector>

namespace analysis {

// The nodes of a ring in ring order (empty for a null or empty ring).
std::vector<OutLine *> RingNodes(OutLine *head);

// Appends a copy of `rc` to the ring (mark as create_outline gives it);
// null when memory ran out.
OutLine *AppendRect(OutLine **head, const RECT &rc);

// Test hook: the next n nodes AppendRect makes succeed, then it fails as
// when memory runs out (negative: never fails).
void SetRingAllocFailAfter(long n);

// Sets every node's mark to `mark`.
void SetMarks(OutLine *head, int mark);

} // namespace analysis
