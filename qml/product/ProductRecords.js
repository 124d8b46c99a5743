.pragma library

// The market's answers name the same things in several ways; these read a
// list of products and one product's fields from any of them.

function listOf(data) {
    if (Array.isArray(data))
        return data
    if (data && typeof data === "object") {
        for (const key of ["list", "records", "rows", "products", "items"])
            if (Array.isArray(data[key]))
                return data[key]
    }
    return []
}

function first(item, keys) {
    for (const key of keys) {
        const value = item ? item[key] : undefined
        if (value !== undefined && value !== null && String(value).length > 0)
            return value
    }
    return ""
}

function title(item) { return String(first(item, ["title", "name", "productName"])) }
function author(item) {
    const user = item && item.user ? item.user : null
    return String(user ? first(user, ["nick", "nickname", "name"]) : first(item, ["nick", "author", "userName"]))
}
function description(item) { return String(first(item, ["description", "intro", "content", "summary"])) }
function price(item) { return first(item, ["price", "salePrice"]) }

// Only web addresses are shown as pictures.
function cover(item) {
    const url = String(first(item, ["coverUrl", "cover", "coverImageUrl", "imgUrl", "image"]))
    return /^https?:\/\//i.test(url) ? url : ""
}

function hasMore(data, reply) {
    if (reply && reply.hasMore !== undefined)
        return reply.hasMore === true
    return !!(data && typeof data === "object" && data.hasMore === true)
}
