# The CHANGELOG's dated releases as a Debian changelog, newest first, as a
# native package's /usr/share/doc/PACKAGE/changelog.gz holds it: each heading of
# changes a line, each bullet an item wrapped to 80 columns.
#   awk -v package=NAME -v maintainer="NAME <ADDRESS>" -f debian-changelog.awk CHANGELOG.md
function flush_item() {
    if (item == "")
        return
    line = "  *"
    count = split(item, words, " ")
    for (w = 1; w <= count; ++w) {
        if (length(line) + 1 + length(words[w]) > 79) {
            print line
            line = "   "
        }
        line = line " " words[w]
    }
    print line
    item = ""
}
function close_release() {
    flush_item()
    if (date == "")
        return
    command = "date -u -R -d " date
    command | getline stamp
    close(command)
    print ""
    print " -- " maintainer "  " stamp
    date = ""
}
/^## \[[0-9]+\.[0-9]+\.[0-9]+\] - [0-9]+-[0-9]+-[0-9]+$/ {
    close_release()
    version = substr($2, 2, length($2) - 2)
    date = $4
    if (NR > 1 && printed)
        print ""
    print package " (" version ") unstable; urgency=medium"
    printed = 1
    next
}
/^## / { close_release(); next }
date == "" { next }
/^### / { flush_item(); print ""; print "  " substr($0, 5) ":"; next }
/^- / { flush_item(); item = substr($0, 3); next }
/^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
/^$/ { flush_item(); next }
END { close_release() }
