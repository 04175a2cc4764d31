#pragma once

// Asks, once at the start, that the program's heap come in large pages:
// the window's and the board's pictures are megabytes each, and on a start
// their first writes page by small page cost more than the drawing. Large
// pictures then come from that heap, and freed memory stays with the
// program for the next picture instead of going back to the system. Only
// advice: where large pages are not offered, nothing changes but that.
void UseLargePagesForTheHeap();

// Once the start is over: the heap keeps and pads no more than usual again,
// so a long session's worker threads give memory back after a large job.
// The heap's large-page advice stays.
void RelaxHeapAfterStart();
