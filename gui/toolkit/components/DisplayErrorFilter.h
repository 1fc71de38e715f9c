#pragma once

/** While one lives, X errors of the plug-in's own display connection are dropped, and those of
    any other connection in the process reach the handler that was there before.

    A host that keeps Xlib's default error handler ends its process at the first error of any
    connection in it. The editor's windows lie inside the host's, which a host may destroy
    before it lets the editor go, while a render thread still draws into them, or while the
    editor is deleted: the requests that fail then are no fault of the host's. Holders nest,
    on any thread. The last to go waits until the server has answered every request sent
    before, then puts the previous handler back, unless another has replaced this one since.
    Nothing is filtered while the plug-in has no display connection.
*/
class DisplayErrorFilter
{
public:
    DisplayErrorFilter();
    ~DisplayErrorFilter();

    DisplayErrorFilter (const DisplayErrorFilter&) = delete;
    DisplayErrorFilter& operator= (const DisplayErrorFilter&) = delete;

private:
    bool holds = false;
};
