#pragma once

#include <QString>

#include <google/protobuf/any.pb.h>

#include <map>
#include <string>

class ActionFragment;
class PaintContext;

// What undoing or redoing a timeline record reports: the text for the user
// (empty without a timeline) and whether a replay may file the step as
// undoable.
struct UnReDoResult {
    QString tip;
    bool undoable = true;
};

// Applies one kind of timeline record, or its inverse, to the draft's
// timeline. Stateless; one instance per kind lives as long as the process.
class UnReDoActionHandler {
public:
    virtual ~UnReDoActionHandler() = default;
    // quiet: a replay runs the step (no tip is shown). fragment, when given,
    // receives the record refreshed from what this run found.
    virtual UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool flag1,
                              bool quiet, bool flag3, bool flag4, ActionFragment* fragment) = 0;
    virtual UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool flag1,
                              bool quiet, bool flag3, bool flag4, ActionFragment* fragment) = 0;
};

// Record type name (the message's bare name) to its handler; filled on
// first use, read only afterwards.
std::map<std::string, UnReDoActionHandler*>& animActionHandlerRegistry();
// The handler of a packed record (the text after the last '/' of its type
// URL names it), or null.
UnReDoActionHandler* findAnimActionHandler(const google::protobuf::Any& action);
