#pragma once

// Installs what the draft's records take from the animation side: making a
// timeline, building one from a stored record, filling a record for a save
// and whether a view holds one. The engine library calls it as it loads.
void installAnimServices();

class AnimData;
class QString;

// Reads a draft's anim.dat. False, with the reason in why, when the file is
// missing, empty, cannot be opened, or does not hold a whole record.
bool readTimelineRecord(const QString& path, AnimData* record, QString* why);
