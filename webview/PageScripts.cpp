#include "PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orv::webview::pagescripts {

namespace {

// %1 is "true" or "false": does the item have a live web channel.
const char* const kBootstrap = R"JS((function(withChannel){
if(withChannel){
window.qt=window.qt||{};
if(!window.qt.webChannelTransport)
window.qt.webChannelTransport={send:function(message){window.mbQuery(0,String(message));},onmessage:null};
}else if(window.qt){
delete window.qt.webChannelTransport;
}
if(window.__orvwebviewInstalled)return;
window.__orvwebviewInstalled=true;
document.addEventListener('contextmenu',function(event){
event.preventDefault();
var target=event.target;
if(target&&target.nodeType!==1)target=target.parentElement;
var anchor=target&&target.closest?target.closest('a'):null;
var link=anchor&&typeof anchor.href==='string'?anchor.href:'';
var selection=window.getSelection?String(window.getSelection()):'';
var tag=target&&target.tagName?String(target.tagName).toUpperCase():'';
var editable=!!target&&(target.isContentEditable===true||tag==='INPUT'||tag==='TEXTAREA');
window.mbQuery(1,JSON.stringify({x:event.clientX,y:event.clientY,link:link,selection:selection,editable:editable}));
},true);
})(%1);)JS";

const char* const kEvaluation =
    "(function(){try{return JSON.stringify({ok:true,value:(0,eval)(%1)})}"
    "catch(e){console.error(String(e));return JSON.stringify({ok:false})}})()";

// The transport may have been removed from the document since; checking it
// first keeps a stray message from raising an error in the page.
const char* const kDelivery =
    "if(window.qt&&qt.webChannelTransport&&qt.webChannelTransport.onmessage)"
    "qt.webChannelTransport.onmessage({data:%1})";

} // namespace

QString bootstrapScript(bool withChannel)
{
    return QString::fromUtf8(kBootstrap).arg(withChannel ? QStringLiteral("true") : QStringLiteral("false"));
}

QString jsonStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    const QString written = QString::fromUtf8(array);
    return written.mid(1, written.size() - 2);
}

QString wrapEvaluation(const QString& script)
{
    return QString::fromUtf8(kEvaluation).arg(jsonStringLiteral(script));
}

QVariant evaluationResult(const QByteArray& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("ok")) != QJsonValue(true))
        return {};
    return object.value(QStringLiteral("value")).toVariant();
}

QString channelDeliveryScript(const QJsonObject& message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(kDelivery).arg(jsonStringLiteral(text));
}

QJsonObject queryObject(const QByteArray& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace orv::webview::pagescripts
