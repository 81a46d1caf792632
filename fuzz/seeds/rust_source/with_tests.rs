//! Measured with its tests left out.

/// Adds two numbers.
pub fn add(a: i32, b: i32) -> i32 {
    if a > b {
        a + b
    } else {
        b + a
    }
}

/// Checks add.
#[test]
fn adds() {
    assert_eq!(add(1, 2), 3);
}

#[cfg(all(test, feature = "slow"))]
fn slow_helper() -> i32 {
    if true { 1 } else { 2 }
}

#[cfg(not(test))]
pub fn only_outside_tests() {}

#[tokio::test]
async fn runtime_test() {}

pub fn twice(x: i32) -> i32 { x * 2 } #[test] fn twice_works() { assert_eq!(twice(2), 4); }

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn nested() {
        #[test]
        fn inner() {}
        assert!(add(0, 0) == 0);
    }
}