#pragma once

// What saving every canvas of the open draft came to; all zero at first.
struct SaveLayerDataResult {
    int toSave = 0;    // canvases found modified, due for saving or deletion
    int saved = 0;     // canvases whose save call answered 0
    int deleted = 0;   // deletion jobs posted
    int failed = 0;    // canvases whose save call answered a non-zero code
    int lastError = 0; // the last such code
    bool incomplete = false; // a modified canvas was left for later
};
