import QtQuick
import orvina 1.0

// Sends server calls through a fresh callable each and reads the server's
// envelope: done(data, reply) when it says success, failed(message) with a
// text a person can act on otherwise. Nothing sent is written anywhere.
QtObject {
    id: calls

    property int pending: 0
    readonly property bool busy: pending > 0

    property Component callableComponent: Component { NetworkCallable {} }

    // start(callable) makes the controller call; done and failed may be null.
    // raw: done(text) gets the answer as it came (a download's path).
    function send(start, done, failed, raw) {
        const callable = callableComponent.createObject(calls)
        let ended = false
        const finish = function() {
            if (ended)
                return false
            ended = true
            calls.pending -= 1
            Qt.callLater(callable.destroy)
            return true
        }
        callable.success.connect(function(text) {
            if (!finish())
                return
            if (raw === true) {
                if (done)
                    done(text)
            } else {
                calls.read(text, done, failed)
            }
        })
        callable.error.connect(function(status, errorString, result) {
            if (finish() && failed)
                failed(calls.describeError(status, errorString, result))
        })
        calls.pending += 1
        start(callable)
    }

    function read(text, done, failed) {
        let reply = null
        try {
            reply = JSON.parse(text)
        } catch (e) {
            reply = null
        }
        if (reply === null || typeof reply !== "object") {
            if (failed)
                failed(qsTr("The server's answer could not be read. Try again later."))
            return
        }
        if (Number(reply.status) !== 1) {
            if (failed)
                failed(calls.envelopeMessage(reply))
            return
        }
        if (done)
            done(reply.data, reply)
    }

    function envelopeMessage(reply) {
        const msg = reply && reply.msg !== undefined && reply.msg !== null ? String(reply.msg) : ""
        return msg.length > 0 ? msg : qsTr("The server refused the request (status %1).").arg(reply ? reply.status : "?")
    }

    function describeError(status, errorString, result) {
        // A refusal with an envelope says best what went wrong.
        try {
            const reply = JSON.parse(result)
            if (reply && typeof reply === "object" && reply.msg)
                return String(reply.msg)
        } catch (e) {
        }
        if (status > 0)
            return qsTr("The server answered with an error (HTTP %1). Try again later.").arg(status)
        return qsTr("Could not reach the server. Check the network connection and try again.")
    }
}
