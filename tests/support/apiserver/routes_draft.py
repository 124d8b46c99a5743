"""The cloud draft calls: a stateful server of the nine "/api/draft/*" paths.

Every user (the "userId" query item, which the program's common parameters
always carry) has a store of their own: folders, drafts with their files, a
folderVersion and a draftListVersion, and the storage limits. A user's store
is made on first use, empty, with both versions 0. Server ids come from
counters shared by all users and are never reused, also not after a reset
(folders from 101, drafts from 2001, files from 700001).

Records
-------
folder: {"id", "parentId" (0 = top), "folderName", "localFolderId",
         "localParentFolderId" ("" at the top), "createTime", "lastUpdateTime"
         ("yyyy-MM-dd HH:mm:ss"), "userId"}
draft:  {"id", "draftId" (= id), "localDraftId", "parentLocalId", "parentId",
         "draftName", "version" (1 when registered, +1 with each update),
         "width", "height", "coverUrl", "fileSize", "fileCount",
         "localSaveTime", "draftType", "userId", "createTime", "lastUpdateTime",
         "files": [{"id", "localPath", "cloudPath", "fileSize", "draftId",
                    "userId", "version"}]}
folderVersion grows by one with each call that changes the folder list (add,
rename, move, delete); draftListVersion by one with each call that changes
the draft list (register, update, move, delete, and drafts deleted with their
folder). A call that changes nothing leaves both as they are.

Replies are the envelope {"status", "msg", "data"} with HTTP 200. Status 1 is
success; the failures used here:
  40  no user: "userId" missing or below 1
  41  a body or item that cannot be read (not JSON, not a number)
  71  syncDraftV2: the draft does not fit into the free space
  81  syncDraftV2: "version" older than the stored one; data = the stored
      draft (with files, "draftVersion", "draftListVersion")
      addFolder: a localFolderId that a live folder of the user already has
      (also twice in one call); nothing is created
  82  a folder that is not there (deleted, or never known): the parentId of
      syncDraftV2 and addFolder, the folderId of renameFolder, the moveTo of
      moveFolderAndDraft
  83  syncDraftV2: a non-zero "id" the server does not have (deleted, or
      never known); only id 0 registers a new draft
  84  moveFolderAndDraft: a folder moved into itself or below itself
  85  renameFolder: an empty name

The calls (query items as the program sends them; lists as "name[]"):
  GET  /api/draft/info?userId&folderVersion&draftListVersion
       data {"maxSize", "freeSize", "info": {"userId", "folderVersion",
       "draftListVersion", "allFileSize", "allFileCount", "createTime",
       "maxSize", "freeSize"}, "folders": [folder...], "draftList": [draft
       without "files"...]}. Both lists are always sent whole, whatever
       versions the client names: the versions tell the client whether to
       merge them.
  POST /api/draft/addFolder?userId&version&parentId, text body: a JSON array
       of {"name", "localFolderId", "localParentId", "parentId"}. Folders are
       made in order. A folder's parent is its "parentId" when above 0 (it
       must be live, else 82); with "parentId" 0 and a "localParentId" that is
       the localFolderId of a live folder of the user (one made earlier in
       the same call included), that folder; else the top. All or nothing.
       data {"ids": [new ids in order], "version": folderVersion}
  POST /api/draft/renameFolder?userId, form name, version, folderId
       data {"ids": [folderId], "version": folderVersion}
  POST /api/draft/moveFolderAndDraft?userId, form moveTo (0 = top),
       draftListVersion, folderVersion, folderIds[], draftIds[]
       Unknown ids are skipped. A move changes no draft's version.
       data {"folderVersion", "draftListVersion", "draftVersions":
       {"<draft id>": version of each moved draft}}
  POST /api/draft/delFolder?userId, form version, folderIds[]
       Deletes the folders, every folder below them and the drafts in all of
       them. Unknown or already deleted ids are skipped.
       data as moveFolderAndDraft; draftVersions names the deleted drafts.
  POST /api/draft/delDraftV2?userId&version, form draftIds[]
       Unknown or already deleted ids are skipped; data as delFolder.
  GET  /api/draft/getDraftFiles?userId&draftIds[]...
       data [draft with "files", "draftVersion", "draftListVersion"...] in
       the order asked; ids the server does not have are left out.
  GET  /api/draft/freeSize?userId            data: the free size in bytes
  POST /api/draft/syncDraftV2?userId, text body: one JSON draft object
       "id" 0 registers a new draft (version 1), except that a localDraftId
       which a live draft of the user already has updates that draft (a
       registration repeated after its answer was lost is no second draft).
       A non-zero "id" updates that draft when "version" is not older than
       the stored one: version+1, the body's fields and files replace the
       stored ones. fileSize and fileCount are counted from "files" when
       there are any; coverUrl, when the body has none, is the cloudPath of
       the file whose localPath ends with "cover".
       data: the stored draft with "files", "draftVersion" (its version) and
       "draftListVersion".
The version items that the program sends with the folder and delete calls
are recorded (see /__control/requests) but not checked.

maxSize is 1 GiB unless set; freeSize is maxSize minus the sizes of the live
drafts (not below 0), unless a fixed freeSize was set.

Control port (JSON bodies; every answer has "ok")
-------------------------------------------------
  GET  /__control/draft   -> {"ok", "users": {"<userId>": state}}
  POST /__control/draft {"op": ..., "userId": n, ...}:
    "reset"        forget every user's store, the options and tamperings
    "state"        -> {"ok", "state": {"folderVersion", "draftListVersion",
                      "maxSize", "freeSize", "folders": [...], "drafts":
                      [... with files], "deletedFolderIds", "deletedDraftIds"}}
    "storage"      {"maxSize": n (optional), "freeSize": n | null (optional;
                    null: computed again)}
    "options"      {"textIds": bool}: addFolder/renameFolder "ids" and the
                    syncDraftV2 "id" are sent as decimal text
    Another device's changes, made as the calls above would make them
    (-> {"ok", "status", "msg", "data"}, data as the call's reply):
    "addFolder"    {"folders": [{"name", "localFolderId", "localParentId",
                    "parentId"}]}
    "renameFolder" {"folderId", "name"}
    "move"         {"folderIds", "draftIds", "moveTo"}
    "deleteFolders" {"folderIds"}
    "deleteDrafts" {"draftIds"}
    "syncDraft"    {"draft": a syncDraftV2 body}
    "changeDraft"  {"id", and any of "draftName", "width", "height",
                    "localSaveTime", "coverUrl", "parentId", "files": [{
                    "localPath", "cloudPath", "fileSize"}]}: the draft as
                    updated elsewhere: version+1, draftListVersion+1
    "tamper"       {"path": "/api/draft/...", "times": n (default 1),
                    "answer": "500" | "close" | "ok", "delay_ms": n,
                    "hold": bool}: the next n calls of the path are carried
                    out, then answered with HTTP 500, a closed connection, or
                    normally, after the delay; with hold, only once "release"
                    is called (at most 60 s later)
    "release"      {}: the answers held back go
                    (Failures before anything is carried out: the server's
                    /__control/script.)
"""

import json
import threading
import time

LOCK = threading.Lock()
DEFAULT_MAX_SIZE = 1 << 30

COUNTERS = {"folder": 101, "draft": 2001, "file": 700001}
STATE = {"users": {}, "textIds": False, "tamper": []}
# Set while held answers may go.
RELEASED = threading.Event()
RELEASED.set()
HOLD_LIMIT_S = 60


class DraftFailure(Exception):
    def __init__(self, status, msg, data=None):
        super().__init__(msg)
        self.status = status
        self.msg = msg
        self.data = data


def _now_text():
    return time.strftime("%Y-%m-%d %H:%M:%S")


def _next_id(kind):
    value = COUNTERS[kind]
    COUNTERS[kind] = value + 1
    return value


def _int(value, default=0):
    if value is None or value == "":
        return default
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, (int, float)):
        return int(value)
    try:
        return int(str(value).strip(), 10)
    except ValueError:
        try:
            return int(float(str(value)))
        except ValueError:
            raise DraftFailure(41, "not a number: %r" % (value,))


def _text(value):
    return "" if value is None else str(value)


def _user(user_id):
    if user_id < 1:
        raise DraftFailure(40, "no user")
    store = STATE["users"].get(user_id)
    if store is None:
        store = {
            "userId": user_id,
            "folderVersion": 0,
            "draftListVersion": 0,
            "maxSize": DEFAULT_MAX_SIZE,
            "fixedFreeSize": None,
            "createTime": _now_text(),
            "folders": {},
            "drafts": {},
            "deletedFolderIds": [],
            "deletedDraftIds": [],
        }
        STATE["users"][user_id] = store
    return store


def _used(store):
    return sum(d["fileSize"] for d in store["drafts"].values())


def _free(store):
    if store["fixedFreeSize"] is not None:
        return store["fixedFreeSize"]
    return max(0, store["maxSize"] - _used(store))


def _draft_out(store, draft, with_files):
    out = {k: v for k, v in draft.items() if k != "files"}
    if with_files:
        out["files"] = [dict(f) for f in draft["files"]]
        out["draftVersion"] = draft["version"]
        out["draftListVersion"] = store["draftListVersion"]
    return out


def _id_out(value):
    return str(value) if STATE["textIds"] else value


def _versions(store, drafts):
    return {
        "folderVersion": store["folderVersion"],
        "draftListVersion": store["draftListVersion"],
        "draftVersions": {str(d["id"]): d["version"] for d in drafts},
    }


def _live_folder(store, folder_id):
    folder = store["folders"].get(folder_id)
    if folder is None:
        raise DraftFailure(82, "the folder %d is not there" % folder_id)
    return folder


def _folder_by_local(store, local_id):
    if not local_id:
        return None
    for folder in store["folders"].values():
        if folder["localFolderId"] == local_id:
            return folder
    return None


def _below(store, folder_id):
    """folder_id and every folder under it."""
    found = [folder_id]
    index = 0
    while index < len(found):
        parent = found[index]
        found.extend(f["id"] for f in store["folders"].values() if f["parentId"] == parent and f["id"] not in found)
        index += 1
    return found


# -- the calls ----------------------------------------------------------------

def _info(store):
    info = {
        "userId": store["userId"],
        "folderVersion": store["folderVersion"],
        "draftListVersion": store["draftListVersion"],
        "allFileSize": _used(store),
        "allFileCount": sum(d["fileCount"] for d in store["drafts"].values()),
        "createTime": store["createTime"],
        "maxSize": store["maxSize"],
        "freeSize": _free(store),
    }
    return {
        "maxSize": store["maxSize"],
        "freeSize": _free(store),
        "info": info,
        "folders": [dict(store["folders"][k]) for k in sorted(store["folders"])],
        "draftList": [_draft_out(store, store["drafts"][k], False) for k in sorted(store["drafts"])],
    }


def _add_folders(store, items):
    if not isinstance(items, list):
        raise DraftFailure(41, "the body is not a list of folders")
    made = []
    seen = set()
    for item in items:
        if not isinstance(item, dict):
            raise DraftFailure(41, "a folder is not an object")
        local_id = _text(item.get("localFolderId"))
        if local_id and (local_id in seen or _folder_by_local(store, local_id) is not None):
            raise DraftFailure(81, "the folder %s already exists" % local_id)
        seen.add(local_id)
        local_parent = _text(item.get("localParentId"))
        parent_id = _int(item.get("parentId"))
        if parent_id > 0:
            parent = _live_folder(store, parent_id)
        else:
            parent = _folder_by_local(store, local_parent)
            if parent is None:
                parent = next((m for m in made if local_parent and m["localFolderId"] == local_parent), None)
        now = _now_text()
        made.append({
            "id": 0,
            "parentId": parent["id"] if parent else 0,
            "parentLocal": parent["localFolderId"] if parent else "",
            "parentRef": parent,
            "folderName": _text(item.get("name")),
            "localFolderId": local_id,
            "createTime": now,
            "lastUpdateTime": now,
        })
    ids = []
    for entry in made:
        entry["id"] = _next_id("folder")
        ids.append(entry["id"])
    for entry in made:
        parent = entry.pop("parentRef")
        folder = {
            "id": entry["id"],
            "parentId": parent["id"] if parent else 0,
            "folderName": entry["folderName"],
            "localFolderId": entry["localFolderId"],
            "localParentFolderId": entry.pop("parentLocal"),
            "createTime": entry["createTime"],
            "lastUpdateTime": entry["lastUpdateTime"],
            "userId": store["userId"],
        }
        store["folders"][folder["id"]] = folder
    if made:
        store["folderVersion"] += 1
    return {"ids": [_id_out(i) for i in ids], "version": store["folderVersion"]}


def _rename_folder(store, folder_id, name):
    folder = _live_folder(store, folder_id)
    if not name:
        raise DraftFailure(85, "the name is empty")
    folder["folderName"] = name
    folder["lastUpdateTime"] = _now_text()
    store["folderVersion"] += 1
    return {"ids": [_id_out(folder_id)], "version": store["folderVersion"]}


def _move(store, folder_ids, draft_ids, move_to):
    target_local = ""
    if move_to > 0:
        target_local = _live_folder(store, move_to)["localFolderId"]
    folders = [store["folders"][i] for i in folder_ids if i in store["folders"]]
    drafts = [store["drafts"][i] for i in draft_ids if i in store["drafts"]]
    for folder in folders:
        if move_to > 0 and move_to in _below(store, folder["id"]):
            raise DraftFailure(84, "the folder %d cannot go below itself" % folder["id"])
    now = _now_text()
    for folder in folders:
        folder["parentId"] = move_to if move_to > 0 else 0
        folder["localParentFolderId"] = target_local
        folder["lastUpdateTime"] = now
    for draft in drafts:
        draft["parentId"] = move_to if move_to > 0 else 0
        draft["parentLocalId"] = target_local
        draft["lastUpdateTime"] = now
    if folders:
        store["folderVersion"] += 1
    if drafts:
        store["draftListVersion"] += 1
    return _versions(store, drafts)


def _delete_drafts(store, draft_ids):
    gone = []
    for draft_id in draft_ids:
        draft = store["drafts"].pop(draft_id, None)
        if draft is not None:
            gone.append(draft)
            store["deletedDraftIds"].append(draft_id)
    if gone:
        store["draftListVersion"] += 1
    return _versions(store, gone)


def _delete_folders(store, folder_ids):
    doomed = []
    for folder_id in folder_ids:
        if folder_id in store["folders"]:
            doomed.extend(i for i in _below(store, folder_id) if i not in doomed)
    drafts = [d["id"] for d in store["drafts"].values() if d["parentId"] in doomed]
    for folder_id in doomed:
        store["folders"].pop(folder_id, None)
        store["deletedFolderIds"].append(folder_id)
    if doomed:
        store["folderVersion"] += 1
    gone = []
    for draft_id in drafts:
        draft = store["drafts"].pop(draft_id)
        gone.append(draft)
        store["deletedDraftIds"].append(draft_id)
    if gone:
        store["draftListVersion"] += 1
    return _versions(store, gone)


def _files_of(store, draft_id, version, files):
    out = []
    for item in files or []:
        if not isinstance(item, dict):
            raise DraftFailure(41, "a file is not an object")
        out.append({
            "id": _next_id("file"),
            "localPath": _text(item.get("localPath")),
            "cloudPath": _text(item.get("cloudPath")),
            "fileSize": _int(item.get("fileSize")),
            "draftId": draft_id,
            "userId": store["userId"],
            "version": version,
        })
    return out


def _sync_draft(store, body):
    if not isinstance(body, dict):
        raise DraftFailure(41, "the body is not a draft object")
    draft_id = _int(body.get("id"))
    parent_id = _int(body.get("parentId"))
    if parent_id > 0:
        _live_folder(store, parent_id)
    local_id = _text(body.get("localDraftId"))
    if draft_id == 0:
        stored = next((d for d in store["drafts"].values() if local_id and d["localDraftId"] == local_id), None)
    else:
        stored = store["drafts"].get(draft_id)
        if stored is None:
            raise DraftFailure(83, "the draft %d is not there" % draft_id)
        if _int(body.get("version")) < stored["version"]:
            raise DraftFailure(81, "the draft was changed elsewhere", _draft_out(store, stored, True))
    files = body.get("files") or []
    if not isinstance(files, list):
        raise DraftFailure(41, "files is not a list")
    size = sum(_int(f.get("fileSize")) for f in files if isinstance(f, dict)) if files else _int(body.get("fileSize"))
    count = len(files) if files else _int(body.get("fileCount"))
    old_size = stored["fileSize"] if stored else 0
    if size - old_size > _free(store):
        raise DraftFailure(71, "not enough space")
    cover = _text(body.get("coverUrl"))
    if not cover:
        cover = next((_text(f.get("cloudPath")) for f in files
                      if isinstance(f, dict) and _text(f.get("localPath")).endswith("cover")), "")
    now = _now_text()
    if stored is None:
        new_id = _next_id("draft")
        stored = {"id": new_id, "draftId": new_id, "version": 0, "createTime": now, "userId": store["userId"]}
    version = stored["version"] + 1
    parent_local = _text(body.get("parentLocalId"))
    if parent_id > 0 and not parent_local:
        parent_local = store["folders"][parent_id]["localFolderId"]
    stored.update({
        "localDraftId": local_id,
        "parentLocalId": parent_local,
        "parentId": parent_id if parent_id > 0 else 0,
        "draftName": _text(body.get("draftName")),
        "version": version,
        "width": _int(body.get("width")),
        "height": _int(body.get("height")),
        "coverUrl": cover,
        "fileSize": size,
        "fileCount": count,
        "localSaveTime": _int(body.get("localSaveTime")),
        "draftType": _int(body.get("draftType")),
        "lastUpdateTime": now,
        "files": _files_of(store, stored["id"], version, files),
    })
    store["drafts"][stored["id"]] = stored
    store["draftListVersion"] += 1
    out = _draft_out(store, stored, True)
    out["id"] = _id_out(stored["id"])
    return out


def _change_draft(store, data):
    draft = store["drafts"].get(_int(data.get("id")))
    if draft is None:
        raise DraftFailure(83, "no such draft")
    version = draft["version"] + 1
    for key in ("draftName", "coverUrl"):
        if key in data:
            draft[key] = _text(data[key])
    for key in ("width", "height", "localSaveTime"):
        if key in data:
            draft[key] = _int(data[key])
    if "parentId" in data:
        parent_id = _int(data["parentId"])
        draft["parentId"] = parent_id if parent_id > 0 else 0
        draft["parentLocalId"] = _live_folder(store, parent_id)["localFolderId"] if parent_id > 0 else ""
    if "files" in data:
        draft["files"] = _files_of(store, draft["id"], version, data["files"])
        draft["fileSize"] = sum(f["fileSize"] for f in draft["files"])
        draft["fileCount"] = len(draft["files"])
    else:
        for item in draft["files"]:
            item["version"] = version
    draft["version"] = version
    draft["lastUpdateTime"] = _now_text()
    store["draftListVersion"] += 1
    return _draft_out(store, draft, True)


def _state(store):
    return {
        "folderVersion": store["folderVersion"],
        "draftListVersion": store["draftListVersion"],
        "maxSize": store["maxSize"],
        "freeSize": _free(store),
        "folders": [dict(store["folders"][k]) for k in sorted(store["folders"])],
        "drafts": [_draft_out(store, store["drafts"][k], True) for k in sorted(store["drafts"])],
        "deletedFolderIds": list(store["deletedFolderIds"]),
        "deletedDraftIds": list(store["deletedDraftIds"]),
    }


# -- HTTP side ----------------------------------------------------------------

def _list_items(items, name):
    return [_int(v) for k, v in items if k == name + "[]"]


def _form_pairs(request):
    import urllib.parse
    return urllib.parse.parse_qsl(request.body.decode("utf-8"), keep_blank_values=True)


def _first(items, name, default=None):
    for key, value in items:
        if key == name:
            return value
    return default


def _tamper_for(path):
    for entry in STATE["tamper"]:
        if entry.get("path") == path:
            entry["times"] = entry.get("times", 1) - 1
            if entry["times"] <= 0:
                STATE["tamper"].remove(entry)
            return dict(entry)
    return None


def _handler(path, work):
    def handle(request):
        with LOCK:
            tamper = _tamper_for(path)
            query = request.query_items()
            try:
                store = _user(_int(_first(query, "userId"), -1))
                answer = {"status": 200, "json": {"status": 1, "msg": "success", "data": work(store, request, query)}}
            except DraftFailure as failure:
                answer = {"status": 200, "json": {"status": failure.status, "msg": failure.msg, "data": failure.data}}
        if tamper is not None:
            if tamper.get("hold"):
                RELEASED.wait(HOLD_LIMIT_S)
            if tamper.get("delay_ms"):
                answer["delay_ms"] = tamper["delay_ms"]
            kind = tamper.get("answer", "500")
            if kind == "500":
                answer = {"status": 500, "json": {"status": 500, "msg": "server error", "data": None},
                          "delay_ms": answer.get("delay_ms", 0)}
            elif kind == "close":
                answer = {"close": True, "delay_ms": answer.get("delay_ms", 0)}
        return answer
    return handle


def _json_body(request):
    try:
        return json.loads(request.body.decode("utf-8"))
    except ValueError:
        raise DraftFailure(41, "the body is not JSON")


ROUTE_WORK = {
    ("GET", "/api/draft/info"): lambda store, req, q: _info(store),
    ("POST", "/api/draft/addFolder"): lambda store, req, q: _add_folders(store, _json_body(req)),
    ("POST", "/api/draft/renameFolder"): lambda store, req, q: _rename_folder(
        store, _int(_first(_form_pairs(req), "folderId")), _text(_first(_form_pairs(req), "name"))),
    ("POST", "/api/draft/moveFolderAndDraft"): lambda store, req, q: _move(
        store, _list_items(_form_pairs(req), "folderIds"), _list_items(_form_pairs(req), "draftIds"),
        _int(_first(_form_pairs(req), "moveTo"))),
    ("POST", "/api/draft/delFolder"): lambda store, req, q: _delete_folders(store, _list_items(_form_pairs(req), "folderIds")),
    ("POST", "/api/draft/delDraftV2"): lambda store, req, q: _delete_drafts(store, _list_items(_form_pairs(req), "draftIds")),
    ("GET", "/api/draft/getDraftFiles"): lambda store, req, q: [
        _draft_out(store, store["drafts"][i], True) for i in _list_items(q, "draftIds") if i in store["drafts"]],
    ("GET", "/api/draft/freeSize"): lambda store, req, q: _free(store),
    ("POST", "/api/draft/syncDraftV2"): lambda store, req, q: _sync_draft(store, _json_body(req)),
}


# -- control side (called with the API server's lock held) ---------------------

def _control_get(_data):
    with LOCK:
        return {"ok": True, "users": {str(k): _state(v) for k, v in STATE["users"].items()}}


def _control_post(data):
    op = data.get("op")
    with LOCK:
        if op == "reset":
            STATE["users"].clear()
            STATE["textIds"] = False
            STATE["tamper"] = []
            RELEASED.set()
            return {"ok": True}
        if op == "options":
            STATE["textIds"] = bool(data.get("textIds", False))
            return {"ok": True}
        if op == "tamper":
            entry = {"path": data.get("path"), "times": int(data.get("times", 1)),
                     "answer": data.get("answer", "500"), "delay_ms": int(data.get("delay_ms", 0)),
                     "hold": bool(data.get("hold", False))}
            if entry["hold"]:
                RELEASED.clear()
            STATE["tamper"].append(entry)
            return {"ok": True}
        if op == "release":
            RELEASED.set()
            return {"ok": True}
        try:
            store = _user(_int(data.get("userId"), -1))
            if op == "state":
                return {"ok": True, "state": _state(store)}
            if op == "storage":
                if "maxSize" in data:
                    store["maxSize"] = _int(data["maxSize"])
                if "freeSize" in data:
                    store["fixedFreeSize"] = None if data["freeSize"] is None else _int(data["freeSize"])
                return {"ok": True, "state": _state(store)}
            work = {
                "addFolder": lambda: _add_folders(store, data.get("folders")),
                "renameFolder": lambda: _rename_folder(store, _int(data.get("folderId")), _text(data.get("name"))),
                "move": lambda: _move(store, [_int(i) for i in data.get("folderIds") or []],
                                      [_int(i) for i in data.get("draftIds") or []], _int(data.get("moveTo"))),
                "deleteFolders": lambda: _delete_folders(store, [_int(i) for i in data.get("folderIds") or []]),
                "deleteDrafts": lambda: _delete_drafts(store, [_int(i) for i in data.get("draftIds") or []]),
                "syncDraft": lambda: _sync_draft(store, data.get("draft")),
                "changeDraft": lambda: _change_draft(store, data),
            }.get(op)
            if work is None:
                return {"ok": False, "error": "unknown op %r" % (op,)}
            return {"ok": True, "status": 1, "msg": "success", "data": work()}
        except DraftFailure as failure:
            return {"ok": True, "status": failure.status, "msg": failure.msg, "data": failure.data}


def register(server):
    for (method, path), work in ROUTE_WORK.items():
        server.route(method, path, _handler(path, work))
    server.control_route("GET", "/__control/draft", _control_get)
    server.control_route("POST", "/__control/draft", _control_post)
