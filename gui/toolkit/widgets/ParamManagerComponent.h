#pragma once

class Parameter;

// The binding of a parameter-bound widget: the model parameter it shows (not owned; it outlives
// the editor) and the parameter's index in its list, which the editor's listeners use to route
// a change. Unbound until init is called with a parameter.
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    // Binds the widget; this base only stores the two. A null parameter leaves the widget
    // unbound (index -1).
    virtual void init (Parameter* parameterToBind, int index);

    Parameter* getParameter() const noexcept { return parameter; }
    int getParameterIndex() const noexcept { return parameterIndex; }

protected:
    Parameter* parameter = nullptr;
    int parameterIndex = -1;
};
