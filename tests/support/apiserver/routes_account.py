"""Account routes: update check, profile, common calls, login and the
referrer-gated media. Replies carry the envelope; the members are those the
screens read."""

import base64
import hashlib

# Envelope status values these routes give besides 1.
FAILED = 0
SIGNED_OUT = 2
ACCOUNT_RISK = 77
TOOK_EFFECT = 73

GOOD_CODE = "123456"
GOOD_PASSWORD = "pässwörd 密码&=+%"
RISKY_PHONE = "13800000077"
UNREGISTERING_PHONE = "13800000099"
MEDIA_REFERER = "https://h5.orvina.example/"
MEDIA_BYTES = bytes(range(256)) * 64

USER = {
    "id": 1024,
    "nick": "画师",
    "tokeninfo": {"token": "tok-SECRET-1024"},
}

PROFILE = {"nick": "画师", "avatar": "v2/avatar/user/1024/1.png", "instruction": "我画画"}


def _first(items, key, default=""):
    values = items.get(key)
    return values[0] if values else default


def _signed_in(request):
    query = request.query_dict()
    return _first(query, "token") != "" and _first(query, "userId") not in ("", "-1")


def _login_reply(server, phone, nested):
    user = dict(USER)
    user["phone"] = phone
    if phone == UNREGISTERING_PHONE:
        user["unregistTime"] = 1765000000000
    if nested:
        return {"json": server.envelope({"user": user})}
    reply = server.envelope(None)
    reply["user"] = user
    return {"json": reply}


def register(server):
    def check_update(request):
        reply = server.envelope(None)
        reply.update({
            "update_ver_code": 463,
            "update_ver_name": "3.4.7",
            "update_content": "修复 & 改进",
            "update_url": "https://download.orvina.example/orvina_installer.exe",
            "update_force": False,
            "update_show_ignore": True,
        })
        return {"json": reply}

    def safe_info(request):
        if not _signed_in(request):
            return {"json": server.envelope(None, SIGNED_OUT, "请先登录")}
        return {"json": server.envelope({"phone": "138****0000", "hasPassword": True, "wxBound": False})}

    def update_profile(request):
        if not _signed_in(request):
            return {"json": server.envelope(None, SIGNED_OUT, "请先登录")}
        form = request.form()
        unchanged = all(_first(form, key) == value for key, value in PROFILE.items())
        if unchanged:
            return {"json": server.envelope(None, TOOK_EFFECT, "已修改")}
        return {"json": server.envelope(None, 1, "已提交审核")}

    def dictionary(request):
        data = {
            "encryptedSecret": "secret-from-server",
            "staticConfigs": [{"key": "screen.popup", "values": "{\"show\":false}"},
                              {"key": "banners", "values": "[]"}],
            "dynamicsConfig": [{"key": "app.log.level", "values": "3"},
                               {"key": "unread.pro.system.message", "values": "2"},
                               {"key": "log.upload.switch", "values": "0"}],
        }
        return {"json": server.envelope(data)}

    def system_messages(request):
        page = int(_first(request.form(), "pageIndex", "0") or 0)
        if page >= 2:
            reply = server.envelope([])
            reply.update({"pageIndex": -1, "hasMore": False})
        else:
            reply = server.envelope([{"id": page * 10 + 1, "title": "系统消息",
                                      "content": "Message %d of the maker" % (page + 1)}])
            reply.update({"pageIndex": page + 1, "hasMore": True})
        return {"json": reply}

    def rid_reply(rid):
        if rid:
            return {"json": server.envelope(None)}
        return {"json": server.envelope(None, FAILED, "验证失败")}

    def submit_rid_get(request):
        return rid_reply(_first(request.query_dict(), "rid"))

    def submit_rid_post(request):
        body = request.json() or {}
        return rid_reply(body.get("rid", ""))

    def crash_collect(request):
        return {"json": server.envelope(None)}

    def sms_code(request):
        body = request.json() or {}
        if body.get("phone") == RISKY_PHONE:
            return {"json": server.envelope(None, ACCOUNT_RISK, "请完成验证")}
        return {"json": server.envelope(None)}

    def check_sms_code(request):
        if _first(request.query_dict(), "code") == GOOD_CODE:
            return {"json": server.envelope(None)}
        return {"json": server.envelope(None, FAILED, "验证码错误")}

    def code_login(request):
        form = request.form()
        if _first(form, "code") != GOOD_CODE:
            return {"json": server.envelope(None, FAILED, "验证码错误")}
        return _login_reply(server, _first(form, "phone"), False)

    def phone_login(request):
        form = request.form()
        expected = hashlib.md5(GOOD_PASSWORD.encode("utf-8")).hexdigest()
        if _first(form, "password") != expected:
            return {"json": server.envelope(None, FAILED, "密码错误")}
        return _login_reply(server, _first(form, "phone"), False)

    def wx_callback(request):
        if not _first(request.form(), "code"):
            return {"json": server.envelope(None, FAILED, "授权失败")}
        return _login_reply(server, "13800000000", True)

    def plain_ok(request):
        return {"json": server.envelope(None)}

    def bind_phone(request):
        if not _signed_in(request):
            return {"json": server.envelope(None, SIGNED_OUT, "请先登录")}
        form = request.form()
        # An account without a phone has no old code to give.
        old_ok = _first(form, "oldCode") == GOOD_CODE or (_first(form, "oldPhone") == "" and _first(form, "oldCode") == "")
        if _first(form, "newCode") != GOOD_CODE or not old_ok:
            return {"json": server.envelope(None, FAILED, "验证码错误")}
        return {"json": server.envelope(None)}

    def person(request):
        # The refreshed user record, bare (no envelope).
        if not _signed_in(request):
            return {"json": server.envelope(None, SIGNED_OUT, "请先登录")}
        record = {key: value for key, value in USER.items() if key != "tokeninfo"}
        record.update(PROFILE)
        record["id"] = (request.json() or {}).get("visitorId", USER["id"])
        return {"json": record}

    def media(request):
        if request.header("Referer") != MEDIA_REFERER:
            return {"status": 403, "body": "forbidden"}
        return {"status": 200, "headers": {"Content-Type": "application/octet-stream"},
                "body_b64": base64.b64encode(MEDIA_BYTES).decode("ascii")}

    server.route("GET", "/api/update/checkUpdate", check_update)
    server.route("GET", "/api/safe/info", safe_info)
    server.route("POST", "/api/user/updateProfile", update_profile)
    server.route("GET", "/api/dictionary/allV2", dictionary)
    server.route("POST", "/api/message/getSystemMessageForPro", system_messages)
    server.route("GET", "/api/safe/submitRid", submit_rid_get)
    server.route("POST", "/api/safe/submitRid", submit_rid_post)
    server.route("POST", "/api/log/uploadCrashCollect", crash_collect)
    server.route("POST", "/api/login/smsCode", sms_code)
    server.route("GET", "/api/login/checkSmsCode", check_sms_code)
    server.route("POST", "/api/login/checkCodeAndLogin", code_login)
    server.route("POST", "/api/user/phoneLogin", phone_login)
    server.route("POST", "/api/login/wxCallback", wx_callback)
    server.route("GET", "/api/login/cancelUnregist", plain_ok)
    server.route("POST", "/api/login/checkCodeAndRegistWithPwd", plain_ok)
    server.route("POST", "/api/login/resetPassword", plain_ok)
    server.route("POST", "/api/safe/bindNewPhone", bind_phone)
    server.route("POST", "/api/user/getPerson", person)
    server.route("GET", "/media/referer-only.bin", media)
