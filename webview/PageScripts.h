// The page side of the backend: the bootstrap every document runs, the
// wrapper that turns a script's value into JSON, and the framing of web
// channel messages. Pure text work; any thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace orv::webview::pagescripts {

// Page query numbers (window.mbQuery's first argument).
constexpr int kChannelMessage = 0;
constexpr int kContextMenu = 1;

// The script installed in every document: the channel transport when
// withChannel, else its removal, and the context-menu listener (once per
// document).
QString bootstrapScript(bool withChannel);

// The text as a JavaScript string literal (the JSON writer's form).
QString jsonStringLiteral(const QString& text);

// Runs script by indirect eval and answers {ok:true,value} as JSON text, or
// {ok:false} after logging what it threw.
QString wrapEvaluation(const QString& script);

// The value of a wrapped evaluation's answer; invalid for a failure, an
// undefined value or text that is not such an answer.
QVariant evaluationResult(const QByteArray& answer);

// Hands one channel message to the page's transport, if it listens.
QString channelDeliveryScript(const QJsonObject& message);

// A page query's request text as an object; anything else becomes {}.
QJsonObject queryObject(const QByteArray& request);

} // namespace orv::webview::pagescripts
