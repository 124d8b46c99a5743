#include "OrvEvent.h"

OrvEvent::OrvEvent() = default;

OrvEvent::OrvEvent(const OrvEvent& other) = default;

OrvEvent& OrvEvent::operator=(const OrvEvent& other) = default;

OrvEvent::~OrvEvent() = default;

void OrvEvent::fillSourceByQt(int buttons)
{
    if (buttons & 0x1)
        source = EVENT_SOURCE_LEFT;
    else if (buttons & 0x2)
        source = EVENT_SOURCE_RIGHT;
    else if (buttons & 0x4)
        source = EVENT_SOURCE_MIDDLE;
    else
        source = EVENT_SOURCE_NONE;
}

bool OrvEvent::isFromSystem() const
{
    return source < 100;
}
