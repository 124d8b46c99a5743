#include "WebEngineContextMenuRequest.h"

#include <utility>

namespace orv::webview {

WebEngineContextMenuRequest::WebEngineContextMenuRequest(Fields fields, QObject* parent)
    : QObject(parent), m_fields(std::move(fields))
{
}

void WebEngineContextMenuRequest::setAccepted(bool accepted)
{
    if (m_accepted == accepted)
        return;
    m_accepted = accepted;
    emit acceptedChanged();
}

} // namespace orv::webview
