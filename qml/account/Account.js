.pragma library

// Reading the server's answers and checking what the person typed, shared by
// the account windows. Nothing here logs: the values are the person's.

// The envelope of an answer: ok when "status" is 1; the body when the text
// is a JSON object, else null.
function envelope(text) {
    let body = null
    try {
        body = JSON.parse(text)
    } catch (e) {
        body = null
    }
    if (body === null || typeof body !== "object" || Array.isArray(body))
        return { ok: false, status: -1, msg: "", body: null, data: null }
    const status = Number(body.status)
    return {
        ok: status === 1,
        status: status,
        msg: typeof body.msg === "string" ? body.msg : "",
        body: body,
        data: body.data === undefined ? null : body.data
    }
}

// What to show for an answer that is not a success.
function failure(reply, fallback) {
    if (reply.body === null)
        return qsTr("The server's answer could not be read. Try again later.")
    return reply.msg !== "" ? reply.msg : fallback
}

// What to show when no answer came: status is the HTTP status, 0 when the
// server could not be reached at all.
function transportError(status) {
    if (status === 0)
        return qsTr("The server cannot be reached. Check your network connection and try again.")
    return qsTr("The server could not handle the request (error %1). Try again later.").arg(status)
}

// The user record of a sign-in answer, or null.
function userOf(reply) {
    if (!reply.ok || reply.body === null)
        return null
    const user = reply.body.user !== undefined ? reply.body.user
               : reply.data !== null && typeof reply.data === "object" ? reply.data.user : undefined
    return user !== null && typeof user === "object" && !Array.isArray(user) ? user : null
}

// Dialling zones offered, the first is the default.
const zones = [
    { code: "86", label: "+86" },
    { code: "852", label: "+852" },
    { code: "853", label: "+853" },
    { code: "886", label: "+886" },
    { code: "1", label: "+1" },
    { code: "44", label: "+44" },
    { code: "65", label: "+65" },
    { code: "81", label: "+81" },
    { code: "82", label: "+82" }
]

// Empty when the number can be sent, else what is wrong with it.
function phoneProblem(zone, phone) {
    if (phone.length === 0)
        return qsTr("Enter your phone number.")
    const fits = zone === "86" ? /^1\d{10}$/.test(phone) : /^\d{5,15}$/.test(phone)
    return fits ? "" : qsTr("This is not a valid phone number.")
}

function codeProblem(code) {
    if (code.length === 0)
        return qsTr("Enter the verification code.")
    return /^\d{4,8}$/.test(code) ? "" : qsTr("The verification code is 4 to 8 digits.")
}

// newPassword: a password being chosen, which needs some length.
function passwordProblem(password, newPassword) {
    if (password.length === 0)
        return qsTr("Enter your password.")
    if (newPassword && password.length < 6)
        return qsTr("Choose a password of at least 6 characters.")
    return ""
}

// The phone number with its middle hidden, for showing which is bound.
function maskedPhone(phone) {
    const text = phone === undefined || phone === null ? "" : String(phone)
    if (text.length < 7)
        return text
    return text.slice(0, 3) + "****" + text.slice(text.length - 4)
}
