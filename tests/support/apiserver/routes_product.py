"""Market and publish routes: product search, the discover list, the publish
panel's look-ups and the publish call itself.

Every look-up echoes what it was asked (its decoded query items, in order)
inside "data", so a test can also check what the server understood, beside
the rows it lists ("list", first "条目 & 1") and "hasMore": the look-ups that
take a page number have two pages. The
publish call checks the shape of the work it gets: a JSON object with
"images" (one image with "imgPath"), "videos", "work" and "paintRate"; any
other body gets status 0 with a message.
"""


# What each look-up lists: the first id and the names after the first row.
_LISTS = {
    "factions": (100, "Faction", False),
    "factionSearch": (200, "{keyword}", True),
    "byCate": (300, "Category {cateId} faction", True),
    "ideas": (400, "{keyword} idea", True),
    "recommendTypes": (500, "Featured", False),
    "albums": (600, "Album", True),
    "cates": (700, "Portraits", False),
}


def _rows(name, items):
    """Two pages of rows for the paged look-ups (the first row of the first
    page is always "条目 & 1"), one page for the others."""
    query = dict(items)
    base, label, paged = _LISTS.get(name, (0, "条目", False))
    label = label.format(keyword=query.get("keyword", "") or "Any", cateId=query.get("cateId", ""))
    page = int(query.get("pageNo", "1")) if query.get("pageNo", "1").isdigit() else 1
    if page == 1:
        rows = [{"id": base + 1, "name": "条目 & 1"}, {"id": base + 2, "name": "%s 2" % label}]
    elif paged and page == 2:
        rows = [{"id": base + 3, "name": "%s 3" % label}]
    else:
        rows = []
    if name == "recommendTypes":
        for row in rows:
            row["type"] = row["id"]
    return rows, paged and page == 1


def _echo(name):
    def handler(request):
        items = request.query_items()
        rows, more = _rows(name, items)
        return {"json": {"status": 1, "msg": "",
                         "data": {"call": name, "query": [[k, v] for k, v in items],
                                  "list": rows, "hasMore": more}}}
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
