.pragma library

// The first screen of a start, chosen by argument 1 of the command line:
// { route, argument } for the kit router.
function firstRoute(args) {
    if (!args || args.length < 2)
        return { route: "/", argument: {} }
    const first = String(args[1])
    if (first.startsWith("-newFolder="))
        return { route: "/folderTransfer", argument: { newFolder: first.substring("-newFolder=".length) } }
    if (first === "-fixData")
        return { route: "/fixData", argument: {} }
    if (first.startsWith("-crashed="))
        return { route: "/crash", argument: { crashFilePath: first.substring("-crashed=".length) } }
    return { route: "/", argument: {} }
}
