"""Routes of the crash, log, material desk, course and work calls.

Most answer with the success envelope and echo what they understood of the
request in "data", so a test can read the reply back the way a screen does;
the course lists answer from a small catalogue.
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


# The classroom's catalogue: two categories; the start page recommends the
# guide's courses. Every list holds two pages of courses, the third is empty.
_CATES = [{"id": 3, "name": "Sketching"}, {"id": 7, "name": "Colour"}]


def _courses(base_id, page):
    if page < 1 or page > 2:
        return []
    first = base_id + (page - 1) * 10
    return [{"id": first + n, "name": "Course %d" % (first + n), "cover": "",
             "learnedCount": 100 + n, "praiseCount": n, "collectCount": n}
            for n in range(1, 4)]


def _page_no(request):
    text = dict(request.query_items()).get("pageNo", "1")
    return int(text) if text.isdigit() else 1


def _course_index(server):
    def handler(request):
        page = _page_no(request)
        return {"status": 200, "json": server.envelope({
            "cates": _CATES if page == 1 else [], "recommend": _courses(100, page)})}
    return handler


def _courses_of_cate(server):
    def handler(request):
        cate = dict(request.query_items()).get("cateId", "")
        known = [c["id"] for c in _CATES]
        courses = _courses(int(cate) * 100, _page_no(request)) if cate.isdigit() and int(cate) in known else []
        return {"status": 200, "json": server.envelope(courses)}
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
        ("POST", "/api/course/collect"),
        ("PUT", "/api/course/uncollect"),
        ("POST", "/api/praise/praise"),
        ("POST", "/api/praise/unPraise"),
        ("POST", "/api/work/detail2Admin"),
    ]:
        server.route(method, path, echo)
    server.route("GET", "/api/message/getNewMsgCountV3", _message_count(server))
    server.route("GET", "/api/course/detail", _course(server))
    server.route("GET", "/api/course/index", _course_index(server))
    server.route("GET", "/api/course/getByCateId", _courses_of_cate(server))
