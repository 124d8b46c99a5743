"""Routes of the crash, log, material desk, course and work calls.

Each answers with the success envelope and echoes what it understood of the
request in "data", so a test can read the reply back the way a screen does.
"""


def _echo(server):
    def handler(request):
        # The query as an object of lists: readers (and the client's masked
        # logs) find each item by its name.
        data = {
            "method": request.method,
            "query": request.query_dict(),
        }
        if request.body:
            body = request.json()
            data["body"] = body if body is not None else request.form()
        return {"status": 200, "json": server.envelope(data)}
    return handler


def _message_count(server):
    def handler(request):
        return {"status": 200, "json": server.envelope([{"msgType": 96, "count": 1}])}
    return handler


def _course(server):
    def handler(request):
        course_id = dict(request.query_items()).get("courseId", "0")
        return {"status": 200, "json": server.envelope({
            "id": int(course_id) if course_id.lstrip("-").isdigit() else 0,
            "name": "课程", "type": 1, "praiseCount": 0, "collectCount": 0, "learnedCount": 0,
            "isPraised": 0, "isCollect": 0, "richTextIntroduce": "", "videoObj": {},
            "user": {"avatar": "", "nick": "", "teacherDesc": ""}})}
    return handler


def register(server):
    echo = _echo(server)
    for method, path in [
        ("POST", "/api/log/uploadCrashLog"),
        ("POST", "/api/log/uploadBussinessLog"),
        ("POST", "/api/log/uploadCrashCollect"),
        ("GET", "/api/cloud/getFolderList"),
        ("GET", "/api/cloud/getFiles"),
        ("GET", "/api/cloud/createFolder"),
        ("GET", "/api/cloud/rename"),
        ("GET", "/api/cloud/del"),
        ("GET", "/api/cloud/search"),
        ("GET", "/api/cloud/info"),
        ("GET", "/api/cloud/move"),
        ("GET", "/api/cloud/moveFolder"),
        ("GET", "/api/cloud/hasSame"),
        ("GET", "/api/cloud/uploadFile"),
        ("GET", "/api/course/index"),
        ("GET", "/api/course/getByCateId"),
        ("POST", "/api/course/collect"),
        ("PUT", "/api/course/uncollect"),
        ("POST", "/api/praise/praise"),
        ("POST", "/api/praise/unPraise"),
        ("POST", "/api/work/detail2Admin"),
    ]:
        server.route(method, path, echo)
    server.route("GET", "/api/message/getNewMsgCountV3", _message_count(server))
    server.route("GET", "/api/course/detail", _course(server))
