.pragma library

// The first screen of a start, chosen by argument 1 of the command line:
// { route, argument } for the kit router. A crash report that still waits
// for the user's answer (unansweredCrash, its path) is asked about before
// the main window of a plain start; nothing is sent without that answer.
function firstRoute(args, unansweredCrash) {
    const plain = unansweredCrash ? { route: "/crash", argument: {} } : { route: "/", argument: {} }
    if (!args || args.length < 2)
        return plain
    const first = String(args[1])
    if (first.startsWith("-newFolder="))
        return { route: "/folderTransfer", argument: { newFolder: first.substring("-newFolder=".length) } }
    if (first === "-fixData")
        return { route: "/fixData", argument: {} }
    // The developer window and its test tools are for the people who make
    // the program: only a start asking for them by name opens them.
    if (first === "-developer")
        return { route: "/developer", argument: {} }
    if (first.startsWith("-crashed="))
        return { route: "/crash", argument: { crashFilePath: first.substring("-crashed=".length) } }
    return plain
}
