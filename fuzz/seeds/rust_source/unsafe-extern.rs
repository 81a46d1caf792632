unsafe extern {
    safe fn f();
}
mod m;
use m::{a as b, *};
