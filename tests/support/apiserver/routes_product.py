"""Market and publish routes: product search, the discover list, the publish
panel's look-ups and the publish call itself.

Every look-up echoes what it was asked (its decoded query items, in order)
inside "data", so a test can also check what the server understood. The
publish call checks the shape of the work it gets: a JSON object with
"images" (one image with "imgPath"), "videos", "work" and "paintRate"; any
other body gets status 0 with a message.
"""


def _echo(name):
    def handler(request):
        items = request.query_items()
        return {"json": {"status": 1, "msg": "",
                         "data": {"call": name, "query": [[k, v] for k, v in items],
                                  "list": [{"id": 1, "name": "条目 & 1"}]}}}
    return handler


def _publish(request):
    if request.header("Content-Type") != "text/plain;charset=utf-8":
        return {"json": {"status": 0, "msg": "不支持的内容类型", "data": None}}
    body = request.json()
    ok = (isinstance(body, dict)
          and isinstance(body.get("images"), list) and len(body["images"]) == 1
          and isinstance(body["images"][0], dict) and body["images"][0].get("imgPath")
          and isinstance(body.get("videos"), list)
          and isinstance(body.get("work"), dict)
          and body.get("paintRate") == {})
    if not ok:
        return {"json": {"status": 0, "msg": "作品数据不完整", "data": None}}
    return {"json": {"status": 1, "msg": "", "data": {"workId": 9001}}}


ROUTES = {
    "GET /api/product/search": _echo("search"),
    "GET /api/discover/getList": _echo("discover"),
    "GET /api/publish/getFactions": _echo("factions"),
    "GET /api/faction/search": _echo("factionSearch"),
    "GET /api/idea/getList": _echo("ideas"),
    "GET /api/faction/getCates": _echo("cates"),
    "GET /api/faction/getByCateId": _echo("byCate"),
    "GET /api/work/getRecommendTypes": _echo("recommendTypes"),
    "GET /api/album/getListV2": _echo("albums"),
    "POST /api/publish/publishWork": _publish,
}
