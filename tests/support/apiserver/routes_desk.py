"""Routes of the cloud desk: the uploads ("/api/cloud/hasSame",
"/api/cloud/uploadFile") and the desk's folders and files (list, files of a
folder, search, create, rename, delete, move, info).

The server keeps the files reported through uploadFile, by MD5 and size, the
way the real desk does: hasSame answers the stored record for a file it has
seen, else no file, always with free space left. A reported file also joins
the desk listing in its category and folder. Every request is recorded by
the server itself; a test scripts other answers (a full store, refusals,
failures) through the control port.

Control: POST /__control/desk {"folders": [{"cate", "name"}...],
"files": [{"cate", "folder" (index into folders, or -1 for none),
"fileName", "fileSize", "fileUrl", "coverUrl", "source" (1 uploaded, the
default, 2 from the market)}...]} empties the desk and fills
it with these; GET /__control/desk -> {"folders": [...], "files": [...]}.
"""

import threading

_LOCK = threading.Lock()
_FILES = {}
_FREE_SIZE = 10 * 1024 * 1024 * 1024


def _first(request, key, default=""):
    values = request.query_dict().get(key)
    return values[0] if values else default


def _int(text):
    try:
        return int(text)
    except ValueError:
        return 0


def _has_same(server):
    def handler(request):
        key = (_first(request, "md5"), _first(request, "fileSize"))
        with _LOCK:
            stored = _FILES.get(key)
        data = {"freeSize": _FREE_SIZE, "file": None}
        if stored is not None:
            data.update({
                "file": {"id": stored["id"], "fileName": stored["fileName"]},
                "fileUrl": stored["fileUrl"],
                "coverUrl": stored["coverUrl"],
                "coverWidth": stored["coverWidth"],
                "coverHeight": stored["coverHeight"],
                "extParam": stored["extParam"],
            })
        return {"status": 200, "json": server.envelope(data)}
    return handler


def _upload_file(server):
    def handler(request):
        md5 = _first(request, "md5")
        size = _first(request, "fileSize")
        file_url = _first(request, "fileUrl")
        if not md5 or not file_url or _int(_first(request, "userId", "-1")) <= 0:
            return {"status": 200, "json": server.envelope(None, status=0, msg="参数错误")}
        with _LOCK:
            stored = _FILES.get((md5, size))
            if stored is None:
                _add_file(_int(_first(request, "cate")), _int(_first(request, "folderId")),
                          _first(request, "fileName"), _int(size), file_url,
                          _first(request, "coverUrl"), md5)
                stored = {
                    "id": len(_FILES) + 1,
                    "fileName": _first(request, "fileName"),
                    "fileUrl": file_url,
                    "coverUrl": _first(request, "coverUrl"),
                    "coverWidth": _int(_first(request, "coverWidth")),
                    "coverHeight": _int(_first(request, "coverHeight")),
                    "extParam": _first(request, "extParam"),
                }
                _FILES[(md5, size)] = stored
        return {"status": 200, "json": server.envelope({"id": stored["id"]})}
    return handler


# The desk listing: folders and files by category, in their order.
_DESK = {"folders": [], "files": [], "next": 1}


def _next_id():
    _DESK["next"] += 1
    return _DESK["next"] - 1


def _add_file(cate, folder_id, name, size, url, cover, md5="", source=1):
    record = {"id": _next_id(), "folderId": folder_id, "cate": cate, "fileName": name,
              "fileSize": size, "fileUrl": url, "coverUrl": cover, "md5": md5,
              "coverWidth": 300, "coverHeight": 300, "source": source, "status": 1,
              "createTime": "2026-12-18 10:00:00", "orderSeq": 0, "userId": 1, "extParam": ""}
    _DESK["files"].append(record)
    return record


def _files_in(cate, folder_id):
    return [f for f in _DESK["files"] if f["cate"] == cate and f["folderId"] == folder_id]


def _page(items, page_no, page_size):
    page_no = max(page_no, 1)
    page_size = page_size if page_size > 0 else 50
    start = (page_no - 1) * page_size
    return items[start:start + page_size], start + page_size < len(items)


def _folder_json(folder, files, has_more):
    data = dict(folder)
    data.update({"files": files, "hasMore": has_more,
                 "fileCount": len(_files_in(folder["cate"], folder["id"])),
                 "fileSize": sum(f["fileSize"] for f in _files_in(folder["cate"], folder["id"]))})
    return data


def _arg(request, key):
    return _int(_first(request, key, "0"))


def _folder_list(server):
    def handler(request):
        cate = _arg(request, "cate")
        only = _arg(request, "onlyFolder")
        root_size = _arg(request, "rootPageSize")
        with _LOCK:
            loose = {"id": 0, "name": "", "cate": cate, "orderSeq": 0, "createTime": "", "userId": 1}
            folders = [loose] + [f for f in _DESK["folders"] if f["cate"] == cate]
            page, _ = _page(folders, _arg(request, "pageNo"), _arg(request, "pageSize"))
            out = []
            for folder in page:
                files, more = ([], False) if only else _page(_files_in(cate, folder["id"]), 1, root_size)
                out.append(_folder_json(folder, files, more))
        return {"json": server.envelope(out)}
    return handler


def _listing(server, pick):
    """A page of the files pick(request) chooses, with "hasMore" beside "data"."""
    def handler(request):
        with _LOCK:
            page, more = _page(pick(request), _arg(request, "pageNo"), _arg(request, "pageSize"))
        answer = server.envelope(page)
        answer["hasMore"] = more
        return {"json": answer}
    return handler


def _files(server):
    return _listing(server, lambda r: _files_in(_arg(r, "cate"), _arg(r, "folderId")))


def _search(server):
    def found(request):
        keyword = _first(request, "keyword")
        cate = _arg(request, "cate")
        found = [f for f in _DESK["files"] if f["cate"] == cate and keyword in f["fileName"]]
        # source: 0 newest first, 1 oldest first, 2 by name.
        source = _arg(request, "source")
        if source == 2:
            return sorted(found, key=lambda f: f["fileName"])
        return sorted(found, key=lambda f: f["id"], reverse=source != 1)
    return _listing(server, found)


def _create_folder(server):
    def handler(request):
        name = _first(request, "name").strip()
        cate = _arg(request, "cate")
        with _LOCK:
            if not name:
                return {"json": server.envelope(None, status=0, msg="文件夹名称不能为空")}
            if any(f["cate"] == cate and f["name"] == name for f in _DESK["folders"]):
                return {"json": server.envelope(None, status=0, msg="文件夹名称已存在")}
            folder = {"id": _next_id(), "name": name, "cate": cate, "orderSeq": 0,
                      "createTime": "2026-12-18 10:00:00", "userId": 1, "status": 1}
            _DESK["folders"].append(folder)
        return {"json": server.envelope(folder["id"])}
    return handler


def _find(kind, ident):
    items = _DESK["folders"] if kind == 1 else _DESK["files"]
    for item in items:
        if item["id"] == ident:
            return item
    return None


def _rename(server):
    def handler(request):
        name = _first(request, "name").strip()
        kind = _arg(request, "type")
        with _LOCK:
            item = _find(kind, _arg(request, "id"))
            if item is None:
                return {"json": server.envelope(None, status=0, msg="文件或文件夹不存在")}
            if not name:
                return {"json": server.envelope(None, status=0, msg="名称不能为空")}
            item["name" if kind == 1 else "fileName"] = name
        return {"json": server.envelope(None)}
    return handler


def _delete(server):
    def handler(request):
        kind = _arg(request, "type")
        ids = set()
        for key, value in request.query_items():
            if key in ("ids", "ids[]"):
                ids.update(_int(v) for v in value.split(","))
        with _LOCK:
            if kind == 1:
                _DESK["folders"] = [f for f in _DESK["folders"] if f["id"] not in ids]
                _DESK["files"] = [f for f in _DESK["files"] if f["folderId"] not in ids]
            else:
                _DESK["files"] = [f for f in _DESK["files"] if f["id"] not in ids]
            kept = {f["md5"] for f in _DESK["files"]}
            for key in [k for k in _FILES if k[0] not in kept]:
                del _FILES[key]
        return {"json": server.envelope(None)}
    return handler


def _move_file(server):
    def handler(request):
        target = _arg(request, "folderId")
        with _LOCK:
            item = _find(2, _arg(request, "id"))
            if item is None or (target != 0 and _find(1, target) is None):
                return {"json": server.envelope(None, status=0, msg="文件或文件夹不存在")}
            item["folderId"] = target
            files = _DESK["files"]
            files.remove(item)
            after = _find(2, _arg(request, "prevId"))
            before = _find(2, _arg(request, "nextId"))
            if after in files:
                files.insert(files.index(after) + 1, item)
            elif before in files:
                files.insert(files.index(before), item)
            else:
                files.append(item)
        return {"json": server.envelope(None)}
    return handler


def _move_folder(server):
    def handler(request):
        with _LOCK:
            item = _find(1, _arg(request, "folderId"))
            if item is None:
                return {"json": server.envelope(None, status=0, msg="文件夹不存在")}
            folders = _DESK["folders"]
            folders.remove(item)
            before = _find(1, _arg(request, "nextId"))
            after = _find(1, _arg(request, "prevId"))
            if before in folders:
                folders.insert(folders.index(before), item)
            elif after in folders:
                folders.insert(folders.index(after) + 1, item)
            else:
                folders.append(item)
        return {"json": server.envelope(None)}
    return handler


def _info(server):
    def handler(_request):
        with _LOCK:
            used = sum(f["fileSize"] for f in _DESK["files"])
        total = used + _FREE_SIZE
        return {"json": server.envelope({"usedSize": used, "totalSize": total, "freeSize": _FREE_SIZE,
                                         "description": "已用 %.1f MB / 共 %.0f GB"
                                                        % (used / 1048576.0, total / 1073741824.0)})}
    return handler


def _setup_desk(data):
    with _LOCK:
        _DESK["folders"] = []
        _DESK["files"] = []
        _DESK["next"] = 1
        _FILES.clear()
        made = []
        for folder in data.get("folders") or []:
            record = {"id": _next_id(), "name": folder.get("name", ""), "cate": int(folder.get("cate", 0)),
                      "orderSeq": 0, "createTime": "2026-12-18 10:00:00", "userId": 1, "status": 1}
            _DESK["folders"].append(record)
            made.append(record)
        for item in data.get("files") or []:
            index = int(item.get("folder", -1))
            folder_id = made[index]["id"] if 0 <= index < len(made) else 0
            _add_file(int(item.get("cate", 0)), folder_id, item.get("fileName", ""),
                      int(item.get("fileSize", 0)), item.get("fileUrl", ""), item.get("coverUrl", ""),
                      source=int(item.get("source", 1)))
        return {"folders": list(_DESK["folders"]), "files": list(_DESK["files"])}


def _desk_state(_data):
    with _LOCK:
        return {"folders": list(_DESK["folders"]), "files": list(_DESK["files"])}


def register(server):
    server.route("GET", "/api/cloud/hasSame", _has_same(server))
    server.route("GET", "/api/cloud/uploadFile", _upload_file(server))
    server.route("GET", "/api/cloud/getFolderList", _folder_list(server))
    server.route("GET", "/api/cloud/getFiles", _files(server))
    server.route("GET", "/api/cloud/search", _search(server))
    server.route("GET", "/api/cloud/createFolder", _create_folder(server))
    server.route("GET", "/api/cloud/rename", _rename(server))
    server.route("GET", "/api/cloud/del", _delete(server))
    server.route("GET", "/api/cloud/move", _move_file(server))
    server.route("GET", "/api/cloud/moveFolder", _move_folder(server))
    server.route("GET", "/api/cloud/info", _info(server))
    server.control_route("POST", "/__control/desk", _setup_desk)
    server.control_route("GET", "/__control/desk", _desk_state)
