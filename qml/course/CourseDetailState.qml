import QtQuick
import orvina

// One course as the server tells it, and the user's marks on it (collected,
// praised), changed through the course calls.
QtObject {
    id: state

    property int courseId: 0
    // "idle", "signedOut", "loading", "ready", "verify" or "failed".
    property string phase: "idle"
    property var course: null
    property bool praised: false
    property bool collected: false
    property int praiseCount: 0
    property int collectCount: 0
    // The last failure, in words the user reads; empty when none.
    property string message: ""
    // A mark being changed; its button waits.
    property string pending: ""

    // The server asks for the captcha check before it answers.
    signal verificationAsked()

    property CourseController controller: CourseController {}
    readonly property Component _replyComponent: Component { NetworkCallable {} }

    function signedIn() {
        return typeof UserHelper !== "undefined" && UserHelper !== null && UserHelper.isLogin
    }

    function load(id) {
        courseId = id
        message = ""
        if (!signedIn()) {
            phase = "signedOut"
            return
        }
        if (!(id > 0)) {
            phase = "failed"
            message = qsTr("This course cannot be found.")
            return
        }
        phase = "loading"
        call(function(reply) { controller.detail(id, reply) }, function(data) {
            course = data
            praised = truthy(data.isPraised)
            collected = truthy(data.isCollect)
            praiseCount = Number(data.praiseCount) || 0
            collectCount = Number(data.collectCount) || 0
            phase = "ready"
        }, function(text, verify) {
            phase = verify ? "verify" : "failed"
            message = text
            if (verify)
                verificationAsked()
        })
    }

    function togglePraise() {
        if (phase !== "ready" || pending !== "")
            return
        const on = !praised
        mark("praise", function(reply) {
            if (on) controller.praise(courseId, reply)
            else controller.unpraise(courseId, reply)
        }, function() {
            praised = on
            praiseCount = Math.max(0, praiseCount + (on ? 1 : -1))
        })
    }

    function toggleCollect() {
        if (phase !== "ready" || pending !== "")
            return
        const on = !collected
        mark("collect", function(reply) {
            if (on) controller.collect(courseId, reply)
            else controller.uncollect(courseId, reply)
        }, function() {
            collected = on
            collectCount = Math.max(0, collectCount + (on ? 1 : -1))
        })
    }

    function mark(name, send, done) {
        pending = name
        message = ""
        call(send, function() {
            pending = ""
            done()
        }, function(text) {
            pending = ""
            message = text
        })
    }

    // One call: the envelope's "data" on status 1, otherwise its message.
    function call(send, ok, failed) {
        const reply = _replyComponent.createObject(state)
        reply.success.connect(function(result) {
            let envelope = null
            try {
                envelope = JSON.parse(result)
            } catch (e) {
                envelope = null
            }
            if (envelope === null || typeof envelope !== "object")
                failed(qsTr("The server's answer could not be read."), false)
            else if (envelope.status === 1)
                ok(envelope.data === undefined || envelope.data === null ? {} : envelope.data)
            else if (envelope.status === 77)
                failed(qsTr("Please complete the security check, then try again."), true)
            else
                failed(envelope.msg ? String(envelope.msg) : qsTr("The server refused the request (%1).").arg(envelope.status), false)
        })
        reply.error.connect(function(status, errorString) {
            failed(qsTr("The server cannot be reached. Check the network connection and try again. (%1)")
                   .arg(errorString !== "" ? errorString : status), false)
        })
        reply.finish.connect(function() { reply.destroy() })
        send(reply)
    }

    function truthy(value) {
        return value === true || Number(value) === 1
    }
}
